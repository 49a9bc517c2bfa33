#include "AnalysisTestSupport.h"
#include "DocumentFixtures.h"

#include <QFile>

using namespace FileInfo;

namespace {

class XmpToolkitTest : public AnalysisTest {
protected:
    docfix::Folder folder;
};

} // namespace

// What Exempi makes of the documents the analysis hands it.
TEST_F(XmpToolkitTest, ExempiReadsTheCreatorTool)
{
    struct Case {
        const char* name;
        QString file;
        QByteArray content;
        QString tool;
    };
    const QByteArray element = docfix::xmpPacket(QStringLiteral("Adobe Illustrator 24.0 (Macintosh)"));
    const QByteArray attribute = docfix::xmpPacket(QStringLiteral("Adobe Photoshop CC 2019 (Macintosh)"), true);
    const Case cases[] = {
        {"PdfStyleAi", "a.ai", "%PDF-1.5\n%\xE2\xE3\xCF\xD3\n" + element + "\n%%EOF\n",
         "Adobe Illustrator 24.0 (Macintosh)"},
        {"AttributeForm", "b.ai", "%PDF-1.5\n" + attribute + "\n", "Adobe Photoshop CC 2019 (Macintosh)"},
        {"Psd", "c.psd", docfix::psd(attribute), "Adobe Photoshop CC 2019 (Macintosh)"},
        // An EPS without XMP: the toolkit takes its "%%Creator:" comment.
        {"EpsWithoutXmp", "old.eps",
         docfix::illustratorHead(QStringLiteral("Adobe Illustrator(R) 8.0"), QStringLiteral("8.0"), "\n", true),
         "Adobe Illustrator(R) 8.0"},
        {"NoPacket", "d.bin", "just bytes\n", ""},
        {"PacketWithoutCreatorTool", "f.ai",
         "%PDF-1.5\n" + QByteArray(element).replace("xmp:CreatorTool", "xmp:Label") + "\n", ""},
        {"Empty", "e.ai", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CreatorTool_mbs(folder.write(c.file, c.content)), c.tool) << c.name;
    EXPECT_TRUE(alerts.messages.isEmpty());
}

TEST_F(XmpToolkitTest, ToolkitFailureShowsTheMessageAndGivesEmpty)
{
    FileInfo::setXmpReader([](const FileRef&) {
        XmpReading reading;
        reading.status = XmpReading::Status::ToolkitError;
        return reading;
    });
    const FileRef f = folder.write(QStringLiteral("a.ai"), "x");
    EXPECT_EQ(CreatorTool_mbs(f), QString());
    EXPECT_EQ(alerts.messages, QStringList{QStringLiteral("error: CreatorTool_mbs")});
    EXPECT_TRUE(alerts.alerts.isEmpty());
}

TEST_F(XmpToolkitTest, DocumentThatVanishedIsAReadError)
{
    const FileRef f = folder.write(QStringLiteral("gone.ai"), "x");
    FileInfo::setXmpReader([](const FileRef& file) {
        QFile::remove(file.path());
        XmpReading reading;
        reading.status = XmpReading::Status::ToolkitError;
        return reading;
    });
    EXPECT_THROW(CreatorTool_mbs(f), ReadError);
    EXPECT_TRUE(alerts.messages.isEmpty());
}
