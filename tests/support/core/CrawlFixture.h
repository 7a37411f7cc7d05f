#pragma once

#include "ConsoleCapture.h"
#include "CourseSite.h"
#include "EnvironmentScope.h"
#include "RunBackground.h"
#include "RunHostDouble.h"
#include "RunSteps.h"
#include "SiteSettings.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>
#include <QVector>

class CourseDispatcher;

// Everything a crawl meets from outside, for the dispatcher's and the run's tests: the
// course-site double (configured as both site addresses), a save folder of its own, the
// IDM stand-in logging its argument lists, the console captured, a run host in the window's
// place and the run background the program would hand in. The stand-in's log variable is
// put back as it was when the fixture ends.
class CrawlFixture : public ::testing::Test {
protected:
    CrawlFixture();
    ~CrawlFixture() override;

    // The stand-in program, named IDMan.exe as the window's picker requires.
    static QString idm_standin();
    // Short time-outs and pauses, so that failures, retries and hand-offs take
    // milliseconds; the retries' pauses pass on a clock that skips them.
    static void speed_up(CourseDispatcher &dispatcher);

    // The course-site double as both of the site's addresses.
    SiteSettings site_settings() const { return {site.base_url(), site.base_url()}; }
    QString save_folder() const { return save_root_.path(); }
    // The bytes of save_folder()/ydown.txt; empty when there is none.
    QByteArray record() const;
    // Every argument list the stand-in was started with, in order.
    QVector<QStringList> standin_calls() const;

    site_double::CourseSite site;
    ConsoleCapture console;
    RunHostDouble host;
    RunBackground background;

private:
    QTemporaryDir save_root_;
    QTemporaryDir log_folder_;
    EnvironmentScope standin_log_;
};
