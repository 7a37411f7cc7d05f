/*
 * Looks for an active modal widget every 5 ms and answers it from inside whichever event loop is
 * running. An application-wide event filter notes the loop level at which a message box is shown;
 * answer_active_modal later compares it with its own level, records the box and clicks a button.
 * File dialogs are counted and handed over, not recorded. The application object must exist before
 * a ModalAnswerer is made.
 */
#include "ModalAnswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QThread>

namespace {

// Custom buttons all have the key NoButton, so of several only the last one's text stays.
QMap<QMessageBox::StandardButton, QString> button_texts(const QMessageBox &box)
{
    QMap<QMessageBox::StandardButton, QString> texts;
    for (QAbstractButton *button : box.buttons())
        texts.insert(box.standardButton(button), button->text());
    return texts;
}

} // namespace

ModalAnswerer::ModalAnswerer(BoxAnswer answer_box, DialogAnswer answer_dialog)
    : answer_box_(std::move(answer_box)), answer_dialog_(std::move(answer_dialog))
{
    QCoreApplication::instance()->installEventFilter(this);
    // Modal boxes run their own event loop, in which this timer keeps firing.
    connect(&poll_, &QTimer::timeout, this, &ModalAnswerer::answer_active_modal);
    poll_.start(5);
}

bool ModalAnswerer::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && qobject_cast<QMessageBox *>(watched))
        shown_at_level_.insert(watched, QThread::currentThread()->loopLevel());
    // False lets the event go on to the box: the filter only observes.
    return false;
}

QStringList ModalAnswerer::box_texts() const
{
    QStringList texts;
    for (const ShownBox &box : boxes_)
        texts << box.text;
    return texts;
}

void ModalAnswerer::answer_active_modal()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible())
        return;

    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
        // A box shown at level 1 by exec() is answered at level 2, so nested is true; one shown
        // without a loop of its own is answered at level 1, so it is false. Taking the entry out
        // lets a later showing be measured afresh.
        const bool nested = QThread::currentThread()->loopLevel() > shown_at_level_.take(box);
        ShownBox shown{box->windowTitle(),
                       box->text(),
                       box->parentWidget(),
                       box->icon(),
                       box->standardButtons(),
                       button_texts(*box),
                       nested};
        // Recorded before the answer is chosen, so an answer function that reads boxes() finds
        // this box last.
        boxes_.append(shown);
        QMessageBox::StandardButton answer = QMessageBox::NoButton;
        if (answer_box_)
            answer = answer_box_(shown);
        else if (box->standardButtons() & QMessageBox::Ok)
            answer = QMessageBox::Ok;
        QAbstractButton *button = answer != QMessageBox::NoButton ? box->button(answer) : nullptr;
        // An answer the box has no button for falls back to the first one, so the box does not
        // stay open waiting.
        if (!button && !box->buttons().isEmpty())
            button = box->buttons().first();
        if (button)
            button->click();
        return;
    }

    if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
        ++dialogs_answered_;
        if (answer_dialog_)
            answer_dialog_(*dialog);
        // A dialog still open would be counted and handed over again at the next tick.
        if (dialog->isVisible())
            dialog->reject();
    }
}
