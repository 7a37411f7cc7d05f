// A run's progress in the window: the box "已爬课程" lists its subjects and courses as they
// end, the status bar's free part says what it waits for.
#include "Quorlen.h"

#include "RunHost.h"

#include <QFontMetrics>
#include <QLabel>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>

void Quorlen::show_run_progress(const RunProgress &progress)
{
    switch (progress.kind) {
    case RunProgress::Kind::RunStarted:
        textEdit->clear();
        run_place.clear();
        show_run_status({}, {});
        return;
    case RunProgress::Kind::SubjectListed:
    case RunProgress::Kind::CourseEnded:
        append_run_line(progress.text);
        return;
    case RunProgress::Kind::RunEnded:
        append_run_line(progress.text);
        run_place.clear();
        show_run_status({}, {});
        return;
    case RunProgress::Kind::Place:
        run_place = progress.text;
        show_run_status(run_place, {});
        return;
    case RunProgress::Kind::Step:
        show_run_status(run_place, progress.text);
        return;
    }
}

// As plain text, whatever a title holds. The user's cursor and selection stay where they are,
// also one that reaches the end, which the added text would otherwise carry along.
void Quorlen::append_run_line(const QString &line)
{
    QTextCursor user_cursor = textEdit->textCursor();
    const int anchor = user_cursor.anchor();
    const int position = user_cursor.position();

    QTextCursor end(textEdit->document());
    end.movePosition(QTextCursor::End);
    if (!textEdit->document()->isEmpty())
        end.insertBlock();
    end.insertText(line);

    if (textEdit->textCursor().anchor() != anchor
        || textEdit->textCursor().position() != position) {
        user_cursor.setPosition(anchor);
        user_cursor.setPosition(position, QTextCursor::KeepAnchor);
        textEdit->setTextCursor(user_cursor);
    }
    QScrollBar *scroll = textEdit->verticalScrollBar();
    scroll->setValue(scroll->maximum());
}

// The message keeps left of the site link, which stays where it is. What the run waits for
// is kept whole where it can be: the place before it (most often a course's title) is cut
// short first, down to a third of the room.
void Quorlen::show_run_status(const QString &place, const QString &step)
{
    const QFontMetrics metrics = statusbar->fontMetrics();
    const int room = label->x() - 2 * statusbar->style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    QString text = place;
    if (!step.isEmpty()) {
        const QString tail = place.isEmpty() ? step : QStringLiteral("：") + step;
        const int place_room = std::max(room - metrics.horizontalAdvance(tail), room / 3);
        text = metrics.elidedText(place, Qt::ElideRight, place_room) + tail;
    }
    statusbar->showMessage(metrics.elidedText(text, Qt::ElideRight, room));
}
