#include "AnalysisTestSupport.h"
#include "DocumentFixtures.h"

#include <cerrno>

using namespace FileInfo;

namespace {

struct ForkCase {
    const char* name;
    QByteArray fork;
    bool answers;
    QString saved, created;
};

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

} // namespace

TEST(ResourceForkVersions, TheVersionRuleOnTheForkBytes)
{
    const ForkCase cases[] = {
        {"Example", hex("0000010020762E32342E302E3020AAAA20762E31372E3000FF"), true, "24.0.0", "17.0"},
        {"BuiltFork", docfix::forkWithVersions("25.3.1", "22.0.0"), true, "25.3.1", "22.0.0"},
        {"NoMarker", hex("00000100414243"), false, "", ""},
        {"OneMarker", hex("0020762E32342E3020"), false, "", ""},
        {"ThreeMarkers", hex("0020762E312000 20762E3200 20762E3300"), false, "", ""},
        // Adjacent markers share their blank: " v. v." counts once.
        {"AdjacentMarkersCountOnce", hex("0020762E20762E3100"), false, "", ""},
        // A marker in the very first byte has no blank before it in the dump.
        {"MarkerAtTheStart", hex("20762E3120AA20762E3200"), false, "", ""},
        // No blank after the first version before the second marker: an empty saved version.
        {"NoBlankAfterSaved", hex("AA20762E3234AA20762E313700"), true, "", "17"},
        // NUL right after the second marker: the created version runs to the next NUL and holds one.
        {"NulAfterSecondMarker", hex("AA20762E323420AA20762E0031320000"), false, "", ""},
        // ... and with no NUL after that, the created version is empty.
        {"NulAfterSecondMarkerOnly", hex("AA20762E323420AA20762E00"), true, "24", ""},
        // A saved version with a NUL byte in it is refused.
        {"NulInSaved", hex("AA20762E320034200020762E313700"), false, "", ""},
        // A blank right after the first marker: the saved version runs to the next blank.
        {"BlankRightAfterMarker", hex("AA20762E2031322041AA20762E313700"), true, " 12", "17"},
        {"Empty", QByteArray(), false, "", ""},
    };
    for (const ForkCase& c : cases) {
        const auto answer = ResourceForkVersions(c.fork);
        ASSERT_EQ(answer.has_value(), c.answers) << c.name;
        if (answer) {
            EXPECT_EQ(answer->saved, c.saved) << c.name;
            EXPECT_EQ(answer->created, c.created) << c.name;
        }
    }
}

TEST(ResourceForkVersions, LargeForkWithTheVersionsAnywhere)
{
    // The dump of a fork runs over lines of 16 bytes; a marker split over two lines is still found.
    QByteArray fork(40'000, '\x11');
    fork.replace(17'006, 8, " v.24.0 ");
    fork.replace(30'001, 7, " v.24.0");
    fork[30'008] = '\0';
    const auto answer = ResourceForkVersions(fork);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->saved, QStringLiteral("24.0"));
    EXPECT_EQ(answer->created, QStringLiteral("24.0"));
}

class ResourceForkFile : public AnalysisTest {
protected:
    docfix::Folder folder;
};

TEST_F(ResourceForkFile, ReadsTheAttribute)
{
    const FileRef f = folder.write(QStringLiteral("fork.bin"), "x");
    EXPECT_FALSE(GetResourceFork(f).has_value()); // none yet, and no message
    if (!docfix::setFork(f, docfix::forkWithVersions("24.0.0", "17.0")))
        GTEST_SKIP() << "no user extended attributes here (" << errno << ")";
    const auto answer = GetResourceFork(f);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->saved, QStringLiteral("24.0.0"));
    EXPECT_EQ(answer->created, QStringLiteral("17.0"));
    EXPECT_TRUE(alerts.messages.isEmpty());
    // A path that needs quoting in a shell is only a path here.
    const FileRef odd = folder.write(QStringLiteral("a b'$(x)\n.ai"), "x");
    ASSERT_TRUE(docfix::setFork(odd, docfix::forkWithVersions("24.0.0", "17.0")));
    EXPECT_TRUE(GetResourceFork(odd).has_value());
    EXPECT_FALSE(GetResourceFork(folder.ref(QStringLiteral("missing"))).has_value());
}
