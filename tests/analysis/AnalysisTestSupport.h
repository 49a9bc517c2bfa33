#pragma once

#include "analysis/ScanSession.h"
#include "analysis/XmpToolkit.h"
#include "foundation/Localized.h"
#include "foundation/forPlefs.h"
#include "platform/Services.h"
#include "support/Fakes.h"
#include "support/InitialPreferences.h"

#include <gtest/gtest.h>

// English texts, the preferences at their start, an alert sink that records, and the real XMP
// toolkit unless a test replaces it.
class AnalysisTest : public ::testing::Test {
protected:
    AnalysisTest()
    {
        InitialPreferences::restore();
        LocalizedCatalogue::setCurrentLanguage(QStringLiteral("en"));
    }
    ~AnalysisTest() override
    {
        FileInfo::setXmpReader({});
        LocalizedCatalogue::setCurrentLanguage(QString());
        InitialPreferences::restore();
    }

    // A toolkit that answers value (or nothing) and counts its calls.
    void fakeToolkit(const QString& value)
    {
        FileInfo::setXmpReader([this, value](const FileInfo::XmpSource&) {
            ++toolkitCalls;
            FileInfo::XmpReading reading;
            reading.status =
                value.isEmpty() ? FileInfo::XmpReading::Status::NoValue : FileInfo::XmpReading::Status::Value;
            reading.value = value;
            return reading;
        });
    }

    // The ladders a thousand times smaller: blocks of 100, 1,000, 10,000, 50,000 and 100,000 bytes,
    // the limit preference in units of 1,000 bytes.
    static FileInfo::ScanConfig scaled(qint64 chunk = 4096)
    {
        FileInfo::ScanConfig config;
        config.kindSizes = {100, 500, 1'000, 10'000};
        config.evidenceSizes = {100, 1'000, 10'000, 50'000, 100'000};
        config.megabyte = 1'000;
        config.chunkBytes = chunk;
        return config;
    }

    static QString marker() { return QStringLiteral("-- Not detected due to limiting read size --"); }

    fakes::FakeAlertSink alerts;
    platform::Services services{.alerts = &alerts};
    platform::ScopedServices scoped{services};
    int toolkitCalls = 0;
};
