/*
 * Checks that Info.plist reading refuses hostile property lists before libplist ever sees them,
 * still reads realistic large ones, and parses each file only once while it stays unchanged. A
 * wrap around plist_from_memory counts every parse, so each test compares the count before and
 * after what it does. BinaryPlistBytes builds binary lists object by object, so that references,
 * lengths and trailer fields can hold values no writer emits. hostileBinaryPlists and
 * hostilePlists gather the bad inputs. Each test writes an input into a bundle's Info.plist and
 * then asks InfoPlist::read, the catalogues and the launcher about that bundle.
 */
#include "CatalogueTestSupport.h"
#include "platform/linux/FileIconLoader.h"
#include "platform/InfoPlist.h"
#include "platform/linux/LinuxCatalogue.h"

#include <QFile>

#include <atomic>

#include <plist/plist.h>

using namespace CatalogueFixtures;
using platform::InfoPlist;
using platform::linux_impl::LinuxLauncher;

// Every property list handed to the parser is counted on its way: this test program is linked with
// plist_from_memory wrapped (CMakeLists.txt).
namespace {
// Atomic so that every increment is counted, whichever thread makes the parse; it only ever grows,
// so the tests work with differences between two readings of it.
std::atomic<quint64> parses{0};
} // namespace

// With the linker's --wrap option, calls to plist_from_memory resolve to __wrap_plist_from_memory,
// and __real_plist_from_memory reaches the library's own function.
extern "C" void __real_plist_from_memory(const char* data, uint32_t length, plist_t* plist);
// Counts first and then forwards all three arguments unchanged, so a parse is counted even when
// libplist fails on the data.
extern "C" void __wrap_plist_from_memory(const char* data, uint32_t length, plist_t* plist)
{
    parses.fetch_add(1);
    __real_plist_from_memory(data, length, plist);
}

namespace {

quint64 parseCount()
{
    return parses.load();
}

// The NUL goes in as a real character of the QString, so the string's length includes it rather
// than ending at it.
QString withNul(const QString& before, const QString& after)
{
    return before + QChar(0) + after;
}

// body goes after the executable and product-version keys, inside the top dictionary, so those two
// keys read normally whatever the extra keys do to the rest of the list.
QByteArray xmlPlistAround(const QByteArray& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
           "\t<key>CFBundleExecutable</key>\n\t<string>Adobe Illustrator</string>\n"
           "\t<key>Adobe Product Version</key>\n\t<string>25.3.1</string>\n"
           + body + "</dict>\n</plist>\n";
}

// A binary property list written byte by byte, so that it may hold what no writer would. Objects
// are referred to by the index add() gives them; references are refWidth bytes wide.
class BinaryPlistBytes {
public:
    // Each reference is refWidth bytes, so with the default of 2 no object index may exceed 65535;
    // a width of 1 allows 256 objects.
    explicit BinaryPlistBytes(int refWidth = 2) : refWidth_(refWidth) {}

    // Most significant byte first, and bits above the width are dropped: bigEndian(0x0102, 4)
    // gives 00 00 01 02, and bigEndian(0x0102, 1) gives 02.
    static QByteArray bigEndian(quint64 value, int width)
    {
        QByteArray out;
        for (int i = width - 1; i >= 0; --i)
            out += char((value >> (8 * i)) & 0xff);
        return out;
    }
    // A marker of kind with a length; from 15 on the length follows as an integer of four bytes.
    static QByteArray marker(int kind, quint64 length)
    {
        // For example, marker(0x5, 3) is the single byte 0x53, while marker(0x5, 100) is 0x5F,
        // then 0x12, then 00 00 00 64.
        if (length < 15)
            return QByteArray(1, char(kind << 4 | int(length)));
        return QByteArray(1, char(kind << 4 | 0x0f)) + char(0x12) + bigEndian(length, 4);
    }

    // Indexes count from zero in the order objects are added, and bytes() lays the objects out in
    // that same order.
    quint64 add(const QByteArray& object)
    {
        objects_.append(object);
        return quint64(objects_.size() - 1);
    }
    // Used to build cycles: a placeholder is added to reserve an index, and its bytes are replaced
    // later by an array that refers back to it.
    void set(quint64 index, const QByteArray& object) { objects_[qsizetype(index)] = object; }
    // The length is the byte count of text, so only single-byte text is described correctly.
    quint64 ascii(const QByteArray& text) { return add(marker(0x5, quint64(text.size())) + text); }
    quint64 utf16(const QString& text)
    {
        // Each QChar goes out as one 16-bit unit, and the marker counts units, so a character
        // outside the BMP counts as two.
        QByteArray units;
        for (const QChar c : text)
            units += bigEndian(c.unicode(), 2);
        return add(marker(0x6, quint64(text.size())) + units);
    }
    QByteArray refs(const QList<quint64>& objects) const
    {
        QByteArray out;
        for (quint64 object : objects)
            out += bigEndian(object, refWidth_);
        return out;
    }
    // The kind can be changed, so the same layout can also write a set (0xC) rather than an array.
    QByteArray arrayOf(const QList<quint64>& items, int kind = 0xA) const
    {
        return marker(kind, quint64(items.size())) + refs(items);
    }
    quint64 array(const QList<quint64>& items, int kind = 0xA) { return add(arrayOf(items, kind)); }
    // All key references come first and then all value references, each list in entry order, so
    // key i pairs with value i.
    quint64 dict(const QList<QPair<quint64, quint64>>& entries)
    {
        QList<quint64> keys;
        QList<quint64> values;
        for (const auto& [key, value] : entries) {
            keys.append(key);
            values.append(value);
        }
        return add(marker(0xD, quint64(entries.size())) + refs(keys) + refs(values));
    }
    // An Info.plist of the two keys the catalogue and the launcher read, and "Extra" holding value.
    quint64 infoPlistWith(quint64 value)
    {
        // The two key strings are added afresh on every call, so repeated calls on one builder
        // never share key objects.
        return dict({{ascii("CFBundleExecutable"), ascii("Adobe Illustrator")},
                     {ascii("Adobe Product Version"), ascii("25.3.1")},
                     {ascii("Extra"), value}});
    }

    // The file: header, objects, offset table (four bytes an offset) and trailer.
    QByteArray bytes(quint64 top) const
    {
        // The eight-byte header comes first, so the first object sits at offset 8. Each offset is
        // recorded as four bytes before its object is appended.
        QByteArray out = "bplist00";
        QByteArray table;
        for (const QByteArray& object : objects_) {
            table += bigEndian(quint64(out.size()), 4);
            out += object;
        }
        // The trailer is 32 bytes: six zeros, the offset width (4), the reference width, the
        // object count, the top index and the table's offset, the last three eight bytes each. So
        // from the end: -26 is the offset width, -25 the reference width, -24 the count, -16 the
        // top, -8 the table.
        const quint64 tableAt = quint64(out.size());
        return out + table + QByteArray(6, '\0') + char(4) + char(refWidth_) + bigEndian(quint64(objects_.size()), 8)
               + bigEndian(top, 8) + bigEndian(tableAt, 8);
    }

private:
    // Fixed at construction, so every array and dictionary a builder writes uses one reference
    // width.
    int refWidth_;
    // Holds each object's encoded bytes, indexed by what add() returned.
    QList<QByteArray> objects_;
};

// Bytes with width bytes at offset replaced by value (big-endian); a negative offset counts from
// the end.
QByteArray patched(QByteArray bytes, qsizetype offset, quint64 value, int width = 1)
{
    // Replaces exactly width bytes, so the file keeps its length. For example, patched(plain, -25,
    // 0) sets the one reference-width byte of the trailer to zero.
    bytes.replace(offset < 0 ? bytes.size() + offset : offset, width, BinaryPlistBytes::bigEndian(value, width));
    return bytes;
}

// Binary Info.plists whose tree would be huge, deep or endless, or that libplist cannot read.
QList<QPair<const char*, QByteArray>> hostileBinaryPlists()
{
    // Each case is named for the failure it forces. bytes() writes every file with a consistent
    // offset table unless a case patches it.
    QList<QPair<const char*, QByteArray>> cases;
    {
        // A quarter megabyte that expands to seven gigabytes.
        BinaryPlistBytes b;
        const quint64 text = b.ascii(QByteArray(150000, 'x'));
        // Each of the 49,990 references takes two bytes, so the file stays near a quarter megabyte
        // while the expanded tree repeats the string every time.
        cases.append({"a 150 KB string referred to 49,990 times",
                      b.bytes(b.infoPlistWith(b.array(QList<quint64>(49990, text))))});
    }
    {
        BinaryPlistBytes b;
        // The value is a single marker byte, so the array is almost all references: about 40 KB of
        // file for 20,000 tree nodes.
        const quint64 yes = b.add(QByteArray(1, char(0x09)));
        cases.append({"20,000 references to one value", b.bytes(b.infoPlistWith(b.array(QList<quint64>(20000, yes))))});
    }
    {
        // Each array refers twice to the next: 2^20 arrays.
        BinaryPlistBytes b;
        // The file holds only 21 arrays; expanding the two references at each level doubles the
        // count at every step.
        quint64 inner = b.array({});
        for (int level = 0; level < 20; ++level)
            inner = b.array({inner, inner});
        cases.append({"twenty arrays each referring twice to the next", b.bytes(b.infoPlistWith(inner))});
    }
    // One empty array and levels - 1 wrappers make levels arrays; with the top dictionary and the
    // array holding them, 64 becomes the "65 levels" case.
    for (int levels : {64, 9990}) {
        BinaryPlistBytes b;
        quint64 inner = b.array({});
        for (int level = 1; level < levels; ++level)
            inner = b.array({inner});
        cases.append({levels == 64 ? "binary 65 levels" : "binary 9,990 levels", b.bytes(b.infoPlistWith(inner))});
    }
    {
        // Forty levels are fine where first met, too deep where the same arrays are met again lower down.
        BinaryPlistBytes b;
        // Through forty the path is dictionary, array and 40 arrays, 42 levels; through lower the
        // same forty arrays sit 30 levels further down, 72 levels. So the check has to measure
        // depth along each path, not once per object.
        quint64 forty = b.array({});
        for (int level = 1; level < 40; ++level)
            forty = b.array({forty});
        quint64 lower = forty;
        for (int level = 0; level < 30; ++level)
            lower = b.array({lower});
        cases.append(
            {"shared arrays too deep where they are met again", b.bytes(b.infoPlistWith(b.array({forty, lower})))});
    }
    {
        BinaryPlistBytes b;
        // The placeholder is replaced by an array whose only reference is its own index, so any
        // walk that follows references never ends.
        const quint64 self = b.add({});
        b.set(self, b.arrayOf({self}));
        cases.append({"an array holding itself", b.bytes(b.infoPlistWith(self))});
    }
    {
        BinaryPlistBytes b;
        // first refers to second and second to first, a cycle of two that a check for an object
        // referring to itself alone would miss.
        const quint64 first = b.add({});
        const quint64 second = b.array({first});
        b.set(first, b.arrayOf({second}));
        cases.append({"two arrays holding each other", b.bytes(b.infoPlistWith(first))});
    }
    {
        BinaryPlistBytes b;
        // The top dictionary's second key is an empty array, and the same object serves as its
        // value.
        const quint64 key = b.array({});
        cases.append({"a dictionary key that is no string",
                      b.bytes(b.dict({{b.ascii("CFBundleExecutable"), b.ascii("Adobe Illustrator")}, {key, key}}))});
    }
    // One object of the plain Info.plist replaced.
    const auto withValue = [](const QByteArray& value) {
        // Each call starts a new builder, so only the Extra value differs between these cases.
        BinaryPlistBytes b;
        return b.bytes(b.infoPlistWith(b.add(value)));
    };
    cases.append({"an unknown marker", withValue(QByteArray::fromHex("70"))});
    cases.append({"a null", withValue(QByteArray::fromHex("00"))});
    cases.append({"an integer of 32 bytes", withValue(QByteArray::fromHex("15") + QByteArray(32, '\1'))});
    cases.append({"a date of four bytes", withValue(QByteArray::fromHex("3200000000"))});
    // The marker promises 100 bytes, but only the five of "short" follow before the next object
    // and the offset table.
    cases.append({"a string running into the offset table", withValue(BinaryPlistBytes::marker(0x5, 100) + "short")});
    cases.append({"a string of two gigacharacters", withValue(QByteArray::fromHex("5f127fffffff") + "x")});
    cases.append(
        {"a length in sixteen bytes", withValue(QByteArray::fromHex("5f14") + QByteArray(15, '\0') + char(1) + "x")});
    cases.append({"a length that is no integer", withValue(QByteArray::fromHex("5f2200000001") + "x")});
    cases.append({"an array running into the offset table", withValue(QByteArray::fromHex("af120000ffff") + "xx")});
    cases.append({"a reference past the last object", withValue(QByteArray::fromHex("a1ffff"))});
    // The trailer: reference and offset widths, number of objects, top object, offset table.
    const QByteArray plain = withValue(QByteArray::fromHex("09"));
    cases.append({"references no byte wide", patched(plain, -25, 0)});
    cases.append({"offsets nine bytes wide", patched(plain, -26, 9)});
    cases.append({"more objects than the offset table holds", patched(plain, -24, 1000, 8)});
    cases.append({"a top object past the last", patched(plain, -16, 1000, 8)});
    // plain.size() - 20 lies within the last 32 bytes, so the offset table would start inside the
    // trailer.
    cases.append({"an offset table in the trailer", patched(plain, -8, quint64(plain.size() - 20), 8)});
    // The last entry of the offset table sits in the four bytes just before the trailer, at -36.
    // It now points at plain.size() - 34, which lies inside the table itself.
    cases.append({"an offset into the offset table", patched(plain, -32 - 4, quint64(plain.size() - 34), 4)});
    return cases;
}

// Pairs a name, used in failure messages, with the exact bytes written as Info.plist.
struct HostilePlist {
    const char* name;
    QByteArray bytes;
};

// Arrays nested levels deep around the "Extra" key of an XML Info.plist, each opening followed by
// filler (where a closing tag may hide from a plain count).
QByteArray nestedXmlPlist(int levels, const QByteArray& opening, const QByteArray& filler)
{
    // All openings come first and all closings last, so every filler sits inside every enclosing
    // array. levels arrays plus the top dictionary give levels + 1 levels of nesting.
    return xmlPlistAround("\t<key>Extra</key>\n" + (opening + filler).repeated(levels)
                          + QByteArray("</array>").repeated(levels) + "\n");
}

// Each of these aborts the parser, keeps it busy for seconds to minutes, or makes it build a tree
// far larger or deeper than any real Info.plist, when handed to it.
QList<HostilePlist> hostilePlists()
{
    // Executable and product version as the catalogue and launcher read them; every case below
    // adds one key to these.
    const PlistKeys good{{"CFBundleExecutable", "Adobe Illustrator"}, {"Adobe Product Version", "25.3.1"}};
    auto plus = [&](const QString& key, const QString& value) { return good + PlistKeys{{key, value}}; };
    const QByteArray amp = "&amp;";
    // Every case here must be refused before parsing, whatever the format: XML, raw binary with
    // NULs inside keys or strings, entity floods, element floods, or depth hidden from a plain tag
    // count by comments, processing instructions, attributes, CDATA or a DOCTYPE subset.
    QList<HostilePlist> cases = {
        {"NUL inside an XML string", makePlist(plus("CFBundleName", withNul("Illu", "strator")))},
        {"NUL inside an XML key", makePlist(plus(withNul("CFBundle", "Name"), "Illustrator"))},
        {"NUL inside a binary UTF-16 key", makeRawBinaryPlist(plus(withNul(QStringLiteral("\u3042"), "B"), "x"), true)},
        {"NUL inside a binary UTF-16 string",
         makeRawBinaryPlist(plus("CFBundleName", withNul(QStringLiteral("\u3042"), "y")), true)},
        {"NUL inside a binary ASCII key", makeRawBinaryPlist(plus(withNul("A", "B"), "x"), false)},
        {"NUL inside a binary ASCII string", makeRawBinaryPlist(plus("CFBundleName", withNul("x", "y")), false)},
        // The parser's time grows with the square of the entities.
        {"50,000 entities in a quarter megabyte",
         xmlPlistAround("\t<key>Copyright</key>\n\t<string>" + amp.repeated(50000) + "</string>\n")},
        {"800,000 entities in four megabytes",
         xmlPlistAround("\t<key>Copyright</key>\n\t<string>" + amp.repeated(800000) + "</string>\n")},
        {"20,000 elements",
         xmlPlistAround("\t<key>Many</key>\n\t<array>" + QByteArray("<true/>").repeated(20000) + "</array>\n")},
        // Arrays and dictionaries nested beyond the bound, the top dictionary counting as one level.
        {"XML 65 levels", nestedXmlPlist(64, "<array>", "")},
        {"XML 65 levels, the last an empty array",
         nestedXmlPlist(63, "<array>", "").replace("<array></array>", "<array><array/></array>")},
        {"XML 100 levels, a closing tag in a comment after each", nestedXmlPlist(100, "<array>", "<!-- </array> -->")},
        {"XML 100 levels, a closing tag in a processing instruction after each",
         nestedXmlPlist(100, "<array>", "<?pi </array> ?>")},
        {"XML 100 levels, a closing tag in an attribute of each", nestedXmlPlist(100, "<array a=\"</array>\">", "")},
        {"XML 100 levels, a closing tag in CDATA after each",
         nestedXmlPlist(100, "<array>", "<string><![CDATA[</array>]]></string>")},
        {"XML 100 levels, a closing tag in a comment within a string after each",
         nestedXmlPlist(100, "<array>", "<string><!-- </array> --></string>")},
        {"XML 100 levels, a closing tag in a comment starting with \">\" after each",
         nestedXmlPlist(100, "<array>", "<!--></array>-->")},
        {"XML 100 levels, a closing tag after a quoted \"?>\" in a processing instruction after each",
         nestedXmlPlist(100, "<array>", "<?pi a=\"?></array>\" ?>")},
        {"XML 100 levels, a closing tag in a declaration's internal subset after each",
         nestedXmlPlist(100, "<array>", "<!DOCTYPE x [ \"]>\" </array> ]>")},
        // An empty top container takes what follows as its own: 65 levels.
        {"XML 64 levels under an empty top array", "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><array/>"
                                                       + QByteArray("<array>").repeated(64)
                                                       + QByteArray("</array>").repeated(64) + "</plist>\n"},
    };
    // The binary cases are appended after the XML ones, so their names follow in failure messages.
    for (const auto& [name, bytes] : hostileBinaryPlists())
        cases.append({name, bytes});
    return cases;
}

// An empty subclass, so these tests get their own suite name while using the CatalogueTest fixture
// and its root folder.
class InfoPlistGuard : public CatalogueTest {};

// The same bytes go to an Illustrator-style bundle and a Photoshop-style bundle. A refused
// Info.plist must leave each bundle catalogued with an empty version, and must make the launcher
// report NoProgram, not a crash or a stall.
TEST_F(InfoPlistGuard, HostileInfoPlistsReadAsUnreadableAndTheBundleIsStillCatalogued)
{
    const QByteArray bundle = root.addIllustrator("Adobe Illustrator 2021", "25.3.1");
    const QByteArray photoshop = root.addPhotoshop("Adobe Photoshop 2021", "Adobe Photoshop 2021.app", "22.0");
    for (const HostilePlist& c : hostilePlists()) {
        writeInfoPlist(bundle, c.bytes);
        writeInfoPlist(photoshop, c.bytes);
        // A binary case that is refused must be refused for what it holds, so it has to fit under
        // InfoPlist::kMaxBytes; otherwise the size limit alone would explain the refusal.
        if (c.bytes.startsWith("bplist00")) { // refused for what it holds, not for its size
            ASSERT_LE(c.bytes.size(), InfoPlist::kMaxBytes) << c.name;
        }
        // Reading the count before and after read() shows that the refusal happens before libplist
        // is called at all.
        const quint64 before = parseCount();
        EXPECT_FALSE(InfoPlist::read(bundle + "/Contents/Info.plist")) << c.name;
        EXPECT_EQ(parseCount(), before) << c.name << ": handed to the parser";

        // Each getAppALL rebuilds its list from the root, so exactly one bundle must appear in
        // each list despite its unreadable Info.plist.
        IllustratorApp::getAppALL();
        PhotoshopApp::getAppALL();
        ASSERT_EQ(IllustratorApp::AppClassALL.size(), 1) << c.name;
        EXPECT_EQ(IllustratorApp::AppClassALL.first()->version, "") << c.name;
        ASSERT_EQ(PhotoshopApp::AppClassALL.size(), 1) << c.name;
        EXPECT_EQ(PhotoshopApp::AppClassALL.first()->version, "") << c.name;

        // Starting from None shows that bundleExecutable wrote a failure kind into it.
        platform::LaunchResult::Failure failure = platform::LaunchResult::Failure::None;
        EXPECT_EQ(LinuxLauncher::bundleExecutable(bundle, &failure), "") << c.name;
        EXPECT_EQ(failure, platform::LaunchResult::Failure::NoProgram) << c.name;
    }
}

// A binary Info.plist as a large application has it, with every kind of value there is: keys and
// values shared as writers share them, a hundred document types, a few hundred keys.
QByteArray realisticBinaryPlist()
{
    // These six key and value objects are referred to by all 100 document-type dictionaries,
    // sharing objects the way writers do.
    BinaryPlistBytes b;
    const quint64 role = b.ascii("CFBundleTypeRole");
    const quint64 editor = b.ascii("Editor");
    const quint64 extensions = b.ascii("CFBundleTypeExtensions");
    const quint64 name = b.ascii("CFBundleTypeName");
    const quint64 rank = b.ascii("LSHandlerRank");
    const quint64 owner = b.ascii("Owner");
    QList<quint64> types;
    for (int i = 0; i < 100; ++i) {
        const QByteArray n = QByteArray::number(i);
        types.append(b.dict({{role, editor},
                             {rank, owner},
                             {extensions, b.array({b.ascii("ext" + n), b.ascii("EXT" + n)})},
                             {name, b.utf16(QStringLiteral("書類の種類 %1").arg(i))}}));
    }
    // Adds one object from a hex marker and an optional tail, giving the plain values of each kind
    // listed below.
    const auto value = [&](const char* hex, const QByteArray& tail = {}) {
        return b.add(QByteArray::fromHex(hex) + tail);
    };
    QList<QPair<quint64, quint64>> top = {
        {b.ascii("CFBundleExecutable"), b.ascii("Adobe Illustrator")},
        {b.ascii("Adobe Product Version"), b.ascii("25.3.1")},
        {b.ascii("CFBundleIconFile"), b.utf16(QStringLiteral("イラストレーター"))},
        {b.ascii("CFBundleDocumentTypes"), b.array(types)},
        {b.ascii("Integers"), b.array({value("1001"), value("110102"), value("1201020304"),
                                       value("13", QByteArray(8, '\1')), value("14", QByteArray(16, '\1'))})},
        {b.ascii("Reals"), b.array({value("223f800000"), value("233ff0000000000000")})},
        {b.ascii("Date"), value("3341c0000000000000")},
        {b.ascii("Icon"), b.add(BinaryPlistBytes::marker(0x4, 300) + QByteArray(300, '\x89'))},
        {b.ascii("UID"), value("8100ff")},
        {b.ascii("Flags"), b.array({value("09"), value("08")}, 0xC)}, // a set
        {b.ascii("Nothing"), b.dict({})},
    };
    // Three hundred keys refer to this one object. A few hundred references to one value must
    // still be read, while the hostile list refuses twenty thousand.
    const quint64 shared = b.ascii("the same value");
    for (int i = 0; i < 300; ++i)
        top.append({b.ascii("LSKey" + QByteArray::number(i)), shared});
    return b.bytes(b.dict(top));
}

// An XML property list as libplist writes it in binary.
QByteArray binaryFromXml(const QByteArray& xml)
{
    // This goes through the wrapped plist_from_memory, so it adds to the parse count. If parsing
    // fails, root stays null, length stays 0 and the result is empty.
    plist_t root = nullptr;
    plist_from_memory(xml.constData(), uint32_t(xml.size()), &root);
    char* data = nullptr;
    uint32_t length = 0;
    if (root)
        plist_to_bin(root, &data, &length);
    QByteArray bytes(data, qsizetype(length));
    plist_to_bin_free(data);
    plist_free(root);
    return bytes;
}

// Each case must read, must give its key's expected value and must give the executable. Where the
// value is absent, value_or("-") makes the mismatch visible.
TEST_F(InfoPlistGuard, RealisticInfoPlistsAreStillRead)
{
    // A large application's Info.plist: a hundred document types, each a dictionary with arrays.
    QByteArray types = "\t<key>CFBundleDocumentTypes</key>\n\t<array>\n";
    for (int i = 0; i < 100; ++i) {
        types += "\t\t<dict>\n\t\t\t<key>CFBundleTypeExtensions</key>\n\t\t\t<array>\n\t\t\t\t<string>ext"
                 + QByteArray::number(i)
                 + "</string>\n\t\t\t</array>\n\t\t\t<key>CFBundleTypeName</key>\n"
                   "\t\t\t<string>Document type "
                 + QByteArray::number(i)
                 + " &amp; friends</string>\n"
                   "\t\t\t<key>CFBundleTypeRole</key>\n\t\t\t<string>Editor</string>\n"
                   "\t\t\t<key>LSItemContentTypes</key>\n\t\t\t<array>\n\t\t\t\t<string>com.example.type"
                 + QByteArray::number(i) + "</string>\n\t\t\t</array>\n\t\t</dict>\n";
    }
    types += "\t</array>\n";
    const QByteArray amp = "&amp;";
    // 4,000 entities, each decoding to one '&', stay within what read() accepts; the hostile list
    // refuses 50,000.
    const QByteArray manyEntities =
        xmlPlistAround("\t<key>CFBundleVersion</key>\n\t<string>" + amp.repeated(4000) + "</string>\n");
    // Markup that hides tags from a plain count, none of it nested deep.
    const QByteArray annotated =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist [ <!ENTITY e \"</dict>\"> ]>\n"
        "<plist version=\"1.0\">\n<!-- </plist> -->\n<dict>\n<?editor </dict> ?>\n"
        "\t<key>CFBundleExecutable</key>\n\t<string>Adobe Illustrator</string>\n"
        "\t<key>CFBundleVersion</key>\n\t<string>25.3.1 <![CDATA[</dict>]]><!-- </dict> --></string>\n"
        "\t<key>Types</key>\n\t<array kind=\"</array>\"><dict/><array/></array >\n"
        "</dict>\n</plist>\n";
    // The icon file holds characters outside Latin-1, so a one-byte binary string could not carry
    // it; the one-byte case below keeps only the first two keys.
    PlistKeys japanese{{"CFBundleExecutable", "Adobe Illustrator"},
                       {"Adobe Product Version", "25.3.1"},
                       {"CFBundleIconFile", QStringLiteral("イラストレーター")}};
    // One empty array and 62 wrappers make 63 arrays; with the top dictionary that is 64 levels,
    // one fewer than the refused "binary 65 levels".
    BinaryPlistBytes deep;
    quint64 inner = deep.array({});
    for (int level = 1; level < 63; ++level)
        inner = deep.array({inner});
    // References one byte wide: the file holds only a handful of objects, all well below index
    // 256.
    BinaryPlistBytes narrow(1);
    const quint64 yes = narrow.add(QByteArray::fromHex("09"));

    using Value = const std::optional<QByteArray>& (InfoPlist::*)() const;
    // key selects which accessor of InfoPlist is compared with value.
    struct Readable {
        const char* name;
        QByteArray bytes;
        Value key;
        QByteArray value;
    };
    const Value product = &InfoPlist::productVersion;
    const QList<Readable> cases = {
        {"many document types", xmlPlistAround(types), product, "25.3.1"},
        {"many document types, written in binary by libplist", binaryFromXml(xmlPlistAround(types)), product, "25.3.1"},
        {"entities within bounds are decoded", manyEntities, &InfoPlist::bundleVersion, QByteArray(4000, '&')},
        {"comments, declarations, attributes and CDATA", annotated, &InfoPlist::bundleVersion, "25.3.1 </dict>"},
        {"XML 64 levels", nestedXmlPlist(63, "<array>", "<!-- -->"), product, "25.3.1"},
        {"many empty arrays and dictionaries",
         xmlPlistAround("\t<key>Empty</key>\n\t<array>" + QByteArray("<array/><dict/><array />").repeated(100)
                        + "</array>\n"),
         product, "25.3.1"},
        {"binary 64 levels", deep.bytes(deep.infoPlistWith(inner)), product, "25.3.1"},
        {"binary UTF-16 strings", makeRawBinaryPlist(japanese, true), &InfoPlist::bundleIconFile,
         QStringLiteral("イラストレーター").toUtf8()},
        {"binary one-byte strings", makeRawBinaryPlist(japanese.mid(0, 2), false), product, "25.3.1"},
        {"binary, every kind of value, keys shared", realisticBinaryPlist(), &InfoPlist::bundleIconFile,
         QStringLiteral("イラストレーター").toUtf8()},
        {"binary, one-byte references", narrow.bytes(narrow.infoPlistWith(yes)), product, "25.3.1"},
    };
    const QByteArray bundle = root.addIllustrator("Adobe Illustrator 2021", "25.3.1");
    for (const Readable& c : cases) {
        writeInfoPlist(bundle, c.bytes);
        const std::optional<InfoPlist> plist = InfoPlist::read(bundle + "/Contents/Info.plist");
        ASSERT_TRUE(plist) << c.name;
        // Calls the chosen accessor through the member pointer on the read list.
        EXPECT_EQ(((*plist).*c.key)().value_or("-"), c.value) << c.name;
        EXPECT_EQ(plist->bundleExecutable().value_or("-"), "Adobe Illustrator") << c.name;
    }
    // These sizes guard the inputs themselves: if they grew past kMaxBytes, a failure above would
    // come from the size limit and not from the content.
    ASSERT_LT(xmlPlistAround(types).size(), InfoPlist::kMaxBytes);
    ASSERT_LT(realisticBinaryPlist().size(), InfoPlist::kMaxBytes);
}

TEST_F(InfoPlistGuard, EachInfoPlistIsParsedOncePerRun)
{
    // Three bundles make three Info.plists; the shell script lets the launcher resolve a real
    // executable for the 25.3.1 bundle.
    const QByteArray v25 = root.addIllustrator("Adobe Illustrator 2021", "25.3.1");
    const QByteArray v26 = root.addIllustrator("Adobe Illustrator 2022", "26.0");
    const QByteArray ps = root.addPhotoshop("Adobe Photoshop 2021", "Adobe Photoshop 2021.app", "22.0");
    installScript(v25, "Adobe Illustrator", "exit 0\n");
    // The real running test, launcher, quitter and icons: each reads the bundle's Info.plist.
    platform::linux_impl::LinuxProcessTable table;
    // Real Linux services are installed so that each of them reads Info.plist through the same
    // path as in use, and so adds to the parse count if it misses the cache.
    LinuxLauncher launcher;
    platform::linux_impl::LinuxBundleQuitter quitter;
    platform::FileIconLoader icons;
    platform::Services s = platform::services();
    s.processTable = &table;
    s.launcher = &launcher;
    s.bundleQuitter = &quitter;
    s.icons = &icons;
    platform::ScopedServices real(s);

    const quint64 before = parseCount();
    IllustratorApp::getAppALL();
    PhotoshopApp::getAppALL();
    ASSERT_EQ(illustratorVersions(), (QStringList{"25.3.1", "26.0"}));
    // One parse per bundle across both catalogues.
    EXPECT_EQ(parseCount() - before, 3U);

    // A refresh, a check for another running version, the launcher's executable, a quit and a
    // version lookup all reuse the lists already parsed, so the count stays at three.
    IllustratorApp::getAppALLRefresh();
    EXPECT_FALSE(IllustratorApp::isOtherVerAppBooted("24.0"));
    EXPECT_EQ(LinuxLauncher::bundleExecutable(v25), v25 + "/Contents/MacOS/Adobe Illustrator");
    EXPECT_EQ(quitter.quitBundle(v26), 0);
    EXPECT_EQ(IllustratorApp::getAppFullVersion(FileRef(v26)), "26.0");
    EXPECT_EQ(parseCount() - before, 3U);

    // A changed file is read anew, even one rewritten at once with the same size.
    writeInfoPlist(v26, makePlist({{"CFBundleExecutable", "Adobe Illustrator"}, {"Adobe Product Version", "26.1"}}));
    // 26.1 and 26.2 have the same length, so the second rewrite leaves the file's size unchanged;
    // the count rising to five shows both rewrites were parsed.
    EXPECT_EQ(IllustratorApp::getAppFullVersion(FileRef(v26)), "26.1");
    writeInfoPlist(v26, makePlist({{"CFBundleExecutable", "Adobe Illustrator"}, {"Adobe Product Version", "26.2"}}));
    EXPECT_EQ(IllustratorApp::getAppFullVersion(FileRef(v26)), "26.2");
    EXPECT_EQ(parseCount() - before, 5U);
    Q_UNUSED(ps);
}

TEST_F(InfoPlistGuard, EachInfoPlistIsParsedOnceHoweverManyBundlesAreInstalled)
{
    // Each of the 1,100 bundles gets its own version, "i + 1.0", so the last one is "1100.0".
    constexpr int kBundles = 1100; // more than a cache of a thousand entries holds
    QList<QByteArray> bundles;
    for (int i = 0; i < kBundles; ++i)
        bundles.append(
            root.addIllustrator(QStringLiteral("Adobe Illustrator %1").arg(i), QStringLiteral("%1.0").arg(i + 1)));

    // Three passes over every bundle, yet the count rises by one per bundle: each Info.plist is
    // parsed once even with more files than the comment's thousand-entry cache would hold.
    const quint64 before = parseCount();
    // The catalogue, the launcher's executable, the catalogue again: each reads every bundle.
    IllustratorApp::getAppALL();
    ASSERT_EQ(IllustratorApp::AppClassALL.size(), kBundles);
    for (const QByteArray& bundle : bundles)
        EXPECT_EQ(platform::mainExecutablePath(bundle), bundle + "/Contents/MacOS/Adobe Illustrator");
    IllustratorApp::getAppALL();
    EXPECT_EQ(IllustratorApp::AppClassALL.last()->version, QStringLiteral("1100.0"));
    EXPECT_EQ(parseCount() - before, quint64(kBundles));
}

} // namespace

// Each value read has an accessor of its own, in XML and in binary; other keys and values that are
// no strings give nothing.
TEST_F(InfoPlistGuard, EachValueReadHasItsOwnAccessor)
{
    // Each key carries a distinct value, so an accessor reading the wrong key shows up as a
    // mismatch.
    const QByteArray bundle = root.addIllustrator("Adobe Illustrator 2021", "25.3.1");
    const PlistKeys keys{{"CFBundleName", "name"},
                         {"Adobe Product Version", "1.1"},
                         {"CFBundleVersion", "2.2"},
                         {"CFBundleExecutable", "program"},
                         {"CFBundleIconFile", "icon"}};
    for (const PlistFormat format : {PlistFormat::Xml, PlistFormat::Binary}) {
        writeInfoPlist(bundle, makePlist(keys, format));
        const std::optional<InfoPlist> plist = InfoPlist::read(bundle + "/Contents/Info.plist");
        ASSERT_TRUE(plist);
        EXPECT_EQ(plist->productVersion(), "1.1");
        EXPECT_EQ(plist->bundleVersion(), "2.2");
        EXPECT_EQ(plist->bundleExecutable(), "program");
        EXPECT_EQ(plist->bundleIconFile(), "icon");
    }
    // Only the body keys are replaced: the wrapper still supplies the product version. The integer
    // CFBundleVersion reads as nothing, just as the absent icon key does.
    writeInfoPlist(bundle, xmlPlistAround("\t<key>CFBundleVersion</key>\n\t<integer>3</integer>\n"));
    const std::optional<InfoPlist> plist = InfoPlist::read(bundle + "/Contents/Info.plist");
    ASSERT_TRUE(plist);
    EXPECT_EQ(plist->bundleVersion(), std::nullopt);
    EXPECT_EQ(plist->bundleIconFile(), std::nullopt);
    EXPECT_EQ(plist->productVersion(), "25.3.1");
}
