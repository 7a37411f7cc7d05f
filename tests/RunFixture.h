#pragma once

#include "CrawlFixture.h"
#include "IdmDown.h"
#include "Quorlen.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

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
