#pragma once

#include "support/world/TestWorld.h"

#include "analysis/FileInfo.h"
#include "ui/infowindow/InfoWindow.h"
#include "ui/moreinfo/MoreInfoSheet.h"
#include "ui/widgets/myListBox.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

// Waits, running the event loop, until the condition holds or the time is up.
inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QTest::qWait(5);
    }
    return true;
}

inline void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// An info window on a record, as the shell shows it (but not run modally), with the sheet's opener
// installed.
class SheetTestBase : public ::testing::Test {
protected:
    void SetUp() override { MoreInfoSheet::installOpener(); }

    void TearDown() override
    {
        if (window) {
            if (MoreInfoSheet* sheet = currentSheet())
                sheet->done(0);
            window->hide();
        }
        flushDeletes();
        window.reset();
        flushDeletes();
    }

    InfoWindow* showWindow(const FileClassPtr& record)
    {
        window = std::make_unique<InfoWindow>();
        window->theFileClass = record;
        window->showAlertIcon = true;
        window->SetView(false);
        window->show();
        return window.get();
    }

    MoreInfoSheet* currentSheet() const
    {
        if (!window)
            return nullptr;
        for (MoreInfoSheet* sheet : window->findChildren<MoreInfoSheet*>())
            if (sheet->isVisible())
                return sheet;
        return nullptr;
    }

    // Presses the info window's "more info" button and answers the sheet it opened.
    MoreInfoSheet* openSheet()
    {
        auto* more = window->findChild<QPushButton*>(QStringLiteral("MoreButton"));
        EXPECT_NE(more, nullptr);
        if (!more)
            return nullptr;
        QTest::mouseClick(more, Qt::LeftButton);
        return currentSheet();
    }

    MoreInfoSheet* showSheetFor(const FileClassPtr& record)
    {
        showWindow(record);
        return openSheet();
    }

    static myListBox* list(MoreInfoSheet* sheet) { return sheet->findChild<myListBox*>(QStringLiteral("Listbox1")); }
    static QPushButton* button(MoreInfoSheet* sheet, const char* name)
    {
        return sheet->findChild<QPushButton*>(QLatin1String(name));
    }

    // Clicks a detection button and waits for the re-detection to be displayed.
    static bool runDetection(MoreInfoSheet* sheet, const char* buttonName)
    {
        QPushButton* b = button(sheet, buttonName);
        if (!b || !b->isEnabled())
            return false;
        QTest::mouseClick(b, Qt::LeftButton);
        return waitUntil([sheet] { return !sheet->isDetecting(); });
    }

    TestWorld services;
    std::unique_ptr<InfoWindow> window;
};
