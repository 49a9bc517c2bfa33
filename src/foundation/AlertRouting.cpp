#include "foundation/AlertRouting.h"

#include "foundation/Localized.h"
#include "platform/Services.h"
#include "platform/StandardError.h"

#include <QStringList>

namespace AlertRouting {

namespace {

const QString CR = QStringLiteral("\r");

void show(const Alert& alert, const Showing& showing)
{
    platform::AlertSink* alerts = platform::services().alerts;
    if (!alerts)
        return;
    platform::AlertRequest request;
    request.icon = showing.icon;
    request.message = alert.message;
    request.explanation = alert.explanation;
    request.buttons = {showing.button.isEmpty() ? Localized::kOK() : showing.button};
    request.escapeButton = 0;
    request.parent = showing.parent;
    request.bringToFront = showing.bringToFront;
    alerts->showAlert(request);
}

// A line of an alert ends its sentence where the alert shows it on a line of its own; on one line it
// needs its full stop, or the next sentence runs on from it (a system's reason has none).
QString endingItsSentence(const QString& text)
{
    const QString line = text.trimmed();
    if (line.isEmpty() || QStringLiteral(".!?:;\u2026\u3002\uff01\uff1f\uff1a").contains(line.back()))
        return line;
    // A Japanese sentence ends with its own full stop.
    return line + (line.back().unicode() >= 0x3000 ? QChar(0x3002) : QChar(u'.'));
}

} // namespace

bool canBeAnswered()
{
    const platform::AlertSink* alerts = platform::services().alerts;
    return alerts && alerts->canBeAnswered();
}

QString onOneLine(const Alert& alert)
{
    // The message is one sentence, whatever its line breaks; each line of the explanation is one.
    QString message = alert.message;
    message.replace(CR, QStringLiteral(" "));
    message.replace(u'\n', u' ');
    QStringList sentences{endingItsSentence(message)};
    QString explanation = alert.explanation;
    explanation.replace(CR, QStringLiteral("\n"));
    for (const QString& line : explanation.split(u'\n'))
        sentences.append(endingItsSentence(line));
    sentences.removeAll(QString());
    return sentences.join(u' ');
}

void sayOnStandardError(const Alert& alert)
{
    platform::sayOnStandardError(onOneLine(alert));
}

void tell(const Alert& alert, const Showing& showing)
{
    sayOnStandardError(alert);
    if (canBeAnswered())
        show(alert, showing);
}

void warn(const Alert& alert)
{
    if (!canBeAnswered())
        sayOnStandardError(alert);
    show(alert, {});
}

} // namespace AlertRouting
