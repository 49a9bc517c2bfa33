/*
 * Shared harness for the catalogue tests. The PrintTo overloads make gtest print Qt strings, byte
 * arrays and lists as quoted text when an expectation fails. CatalogueTest gives each test a
 * temporary applications root and points the fake paths at it. It installs the catalogue fakes on
 * top of the base fakes and resets program state to English. TearDown undoes this in reverse.
 */
#pragma once

#include "CatalogueFixtures.h"
#include "FakeCatalogue.h"
#include "Fakes.h"
#include "world/ProgramState.h"
#include "catalogue/IllustratorApp.h"
#include "catalogue/PhotoshopApp.h"
#include "foundation/Localized.h"
#include "foundation/forPlefs.h"
#include "platform/Services.h"

#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// Readable values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QByteArray& b, std::ostream* os)
{
    *os << '"' << b.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '[' << l.join(QStringLiteral("|")).toStdString() << ']';
}
// Each element is followed by a space, so two elements print as ["a" "b" ], and an empty list
// prints as [].
inline void PrintTo(const QList<QByteArray>& l, std::ostream* os)
{
    *os << '[';
    for (const QByteArray& b : l)
        *os << '"' << b.toStdString() << "\" ";
    *os << ']';
}

// A fresh catalogue state, a temporary applications root and the fakes installed.
class CatalogueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp skips the test body, so no test runs against a root that could
        // not be created.
        ASSERT_TRUE(root.isValid());
        fake.paths.root = root.path();
        fake.paths.data = QString::fromUtf8(root.path()) + QStringLiteral("/data");
        // fake.fill builds the catalogue fakes on the base services, and scoped keeps them in
        // place until TearDown resets it.
        scoped = std::make_unique<platform::ScopedServices>(fake.fill(base.services()));
        resetProgramState(QStringLiteral("en"));
    }
    void TearDown() override
    {
        // The steps run in the reverse of SetUp: program state is reset first, then the services
        // are released.
        resetProgramState();
        scoped.reset();
    }

    // The versions of the catalogue, in list order.
    static QStringList illustratorVersions()
    {
        QStringList v;
        // Reads AppClassALL as the last getAppALL call left it, so a test must scan before calling
        // this.
        for (const auto& app : IllustratorApp::AppClassALL)
            v.append(app->version);
        return v;
    }

    CatalogueFixtures::AppRoot root;
    FakeCatalogue fake;
    fakes::ScopedFakes base; // settings, alerts, keys, application
    // These references point into base and stay valid for the fixture's whole life.
    fakes::FakeKeyState& keys = base.keys;
    fakes::FakeAlertSink& alerts = base.alerts;
    // Declared last, so it is destroyed before base, fake and root.
    std::unique_ptr<platform::ScopedServices> scoped;
};
