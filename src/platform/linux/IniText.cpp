#include "platform/linux/IniText.h"

namespace platform {

namespace {

const char kHex[] = "0123456789ABCDEF";

// Letters, digits, '_', '-' and '.' as they are; '/' as '\'; anything else as %XX or %UXXXX.
void appendKey(QByteArray& out, QStringView key)
{
    for (const QChar c : key) {
        const char16_t ch = c.unicode();
        if (ch == u'/') {
            out += '\\';
        } else if ((ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') || (ch >= u'0' && ch <= u'9') || ch == u'_'
                   || ch == u'-' || ch == u'.') {
            out += char(ch);
        } else if (ch <= 0xFF) {
            out += '%';
            out += kHex[ch >> 4];
            out += kHex[ch & 0xF];
        } else {
            out += "%U";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += kHex[(ch >> shift) & 0xF];
        }
    }
}

bool isHexDigit(char32_t ch)
{
    return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
}

// A text the reader gives back as it is: a leading '@' doubled (it would announce a type), escapes
// for quotes, backslashes and control characters, quotes around it where a ',' would make a list,
// a ';' or '=' could be misread, or spaces at either end would be trimmed.
void appendValue(QByteArray& out, const QString& value)
{
    const QString text = value.startsWith(u'@') ? u'@' + value : value;
    QByteArray escaped;
    bool needsQuotes = false;
    bool escapeNextIfHex = false; // after \xNN or \0 a hex digit would be read as part of it
    const QList<uint> codePoints = text.toUcs4();
    for (const uint ch : codePoints) {
        if (ch == ';' || ch == ',' || ch == '=')
            needsQuotes = true;
        if (escapeNextIfHex && isHexDigit(ch)) {
            escaped += "\\x" + QByteArray::number(ch, 16);
            continue;
        }
        escapeNextIfHex = false;
        switch (ch) {
        case 0:
            escaped += "\\0";
            escapeNextIfHex = true;
            break;
        case '\a': escaped += "\\a"; break;
        case '\b': escaped += "\\b"; break;
        case '\f': escaped += "\\f"; break;
        case '\n': escaped += "\\n"; break;
        case '\r': escaped += "\\r"; break;
        case '\t': escaped += "\\t"; break;
        case '\v': escaped += "\\v"; break;
        case '"':
        case '\\':
            escaped += '\\';
            escaped += char(ch);
            break;
        default:
            if (ch <= 0x1F) {
                escaped += "\\x" + QByteArray::number(ch, 16);
                escapeNextIfHex = true;
            } else if (ch < 0x80) {
                escaped += char(ch);
            } else {
                const char32_t one = ch;
                escaped += QString::fromUcs4(&one, 1).toUtf8();
            }
        }
    }
    if (needsQuotes || escaped.startsWith(' ') || escaped.endsWith(' ')) {
        out += '"';
        out += escaped;
        out += '"';
    } else {
        out += escaped;
    }
}

} // namespace

QByteArray iniText(const QMap<QString, QString>& values)
{
    // Section by section, the general one (keys without a section) first.
    QMap<QString, QList<QPair<QStringView, const QString*>>> sections;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        const QString& key = it.key();
        const qsizetype slash = key.indexOf(u'/');
        const QString section = slash < 0 ? QString() : key.left(slash);
        const QStringView name = slash < 0 ? QStringView(key) : QStringView(key).mid(slash + 1);
        sections[section].append({name, &it.value()});
    }
    QByteArray out;
    for (auto it = sections.constBegin(); it != sections.constEnd(); ++it) {
        if (!out.isEmpty())
            out += '\n';
        out += '[';
        if (it.key().isEmpty())
            out += "General";
        else if (it.key().compare(u"general", Qt::CaseInsensitive) == 0)
            out += '%' + it.key().toLatin1(); // a section of that name, not the general one
        else
            appendKey(out, it.key());
        out += "]\n";
        for (const auto& [name, value] : it.value()) {
            appendKey(out, name);
            out += '=';
            appendValue(out, *value);
            out += '\n';
        }
    }
    return out;
}

} // namespace platform
