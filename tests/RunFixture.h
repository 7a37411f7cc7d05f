#pragma once

#include "CrawlFixture.h"
#include "IdmDown.h"
#include "Quorlen.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

// The site's identifiers of the grades and subjects the run tests choose, as the list
// addresses must carry them.
namespace site_guid {
const QString grade3 = "AC08F3C3-1B13-4678-B5FE-7160ACBC966B";
const QString grade7 = "B415BDB9-51D0-494E-A232-CD6DA3CDD627";
const QString grade8 = "BCAD75B3-854D-4C92-932A-1622B36084E4";
const QString maths = "B5D795F3-54FD-4D94-8853-A7F3260513ED";
const QString chinese = "BCE35979-BF9D-4F44-9797-7D6919D6C697";
const QString physics = "20A31FF0-3447-49B0-ACDD-CF98C69641E2";
} // namespace site_guid

// The window, ready for a download run into the fixture's save folder with the IDM
// stand-in, its dispatchers sped up.
class RunFixture : public CrawlFixture {
protected:
    RunFixture()
    {
        window.idm = idm_standin();
        window.download_path = save_folder();
        window.dispatcher_setup = [](IdmDown &dispatcher) { speed_up(dispatcher); };
    }

    void choose(QAbstractButton *grade, std::initializer_list<QAbstractButton *> subjects)
    {
        grade->click();
        for (QAbstractButton *subject : subjects)
            subject->click();
    }

    Quorlen window;
};
