#pragma once

#include "CourseDispatcher.h"
#include "CrawlFixture.h"
#include "ModalAnswerer.h"
#include "Quorlen.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QHash>
#include <QPushButton>
#include <QRadioButton>

// The course site's identifiers, by the texts a user reads in the window, as the list
// addresses must carry them.
namespace site_guid {
const QHash<QString, QString> grade_ids = {
    {"一年级", "13256AE8-B7BD-426A-810E-5F5D06950F35"},
    {"二年级", "C5D612AD-D92C-4493-A3F5-BABB0B90D221"},
    {"三年级", "AC08F3C3-1B13-4678-B5FE-7160ACBC966B"},
    {"四年级", "60B07466-1B02-473C-B036-849BED840006"},
    {"五年级", "DD67A70E-1651-4349-9801-D740DFC14A85"},
    {"六年级", "5DAD6D47-E8AB-4352-AA4A-679FD5B9850A"},
    {"七年级", "B415BDB9-51D0-494E-A232-CD6DA3CDD627"},
    {"八年级", "BCAD75B3-854D-4C92-932A-1622B36084E4"},
    {"九年级", "2D206BCC-11A3-4E95-887D-0F44DFFD244F"},
};
const QHash<QString, QString> subject_ids = {
    {"语文", "BCE35979-BF9D-4F44-9797-7D6919D6C697"},
    {"数学", "B5D795F3-54FD-4D94-8853-A7F3260513ED"},
    {"英语", "6B573BCA-F02E-40B9-8BCD-A71456BB15E5"},
    {"道法", "751A786B-A7B2-4856-B359-D73F5009102D"},
    {"体育", "70442D16-6A62-469C-9BBE-8C483AA42551"},
    {"音乐", "8188AE20-916F-4146-B8DA-EA6D026EC4C1"},
    {"美术", "823EB3C0-ECD5-43C7-9B50-5E414F56D6EA"},
    {"科学", "892E3713-B9AE-42B2-BB8D-8392EB50EE2D"},
    {"信息", "CF8CEC02-23C6-4752-869B-E76106B0D6C2"},
    {"地理", "B54DC418-5749-4F6A-A81C-77EE3C599AB8"},
    {"物理", "20A31FF0-3447-49B0-ACDD-CF98C69641E2"},
    {"生物", "257B551F-EB8A-408D-9342-60C881947FE7"},
    {"化学", "83563D39-FEE1-4EF8-9E56-708F8192167A"},
    {"历史", "33CBECC7-4963-4A16-BED5-67CBF71D9415"},
};
// Those the run tests choose.
const QString grade3 = grade_ids.value("三年级");
const QString grade7 = grade_ids.value("七年级");
const QString grade8 = grade_ids.value("八年级");
const QString maths = subject_ids.value("数学");
const QString chinese = subject_ids.value("语文");
const QString physics = subject_ids.value("物理");
} // namespace site_guid

// The window, ready for a download run into the fixture's save folder with the IDM
// stand-in, its dispatchers sped up, and every modal box answered (OK unless a test says
// otherwise).
class RunFixture : public CrawlFixture {
protected:
    RunFixture() : window(site_settings(), background)
    {
        window.idm = idm_standin();
        window.download_path = save_folder();
        window.dispatcher_setup = [](CourseDispatcher &dispatcher) { speed_up(dispatcher); };
    }

    // Presses the start button, as a user would, and runs the events until every run has
    // ended and every box is answered.
    void press_start()
    {
        window.btn_down->click();
        settle();
    }
    void settle()
    {
        while (window.run_under_way() || QApplication::activeModalWidget())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    // A run goes on from the window's event loop: none of its boxes may be answered from an
    // event loop of its own (a box opened with exec(), a step that waits for a fetch or a
    // pause), which would hold every step after it, and the close, inside that loop.
    void TearDown() override
    {
        for (const ShownBox &box : answerer.boxes())
            EXPECT_FALSE(box.in_nested_loop)
                << "answered in a nested event loop: " << box.text.toStdString();
    }

    void choose(QAbstractButton *grade, std::initializer_list<QAbstractButton *> subjects)
    {
        grade->click();
        for (QAbstractButton *subject : subjects)
            subject->click();
    }

    ModalAnswerer answerer;
    Quorlen window;
};
