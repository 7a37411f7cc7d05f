// A run's progress in the window: the box "已爬课程" lists its subjects and courses as they
// end, the status bar's free part says what it waits for.
#include "Quorlen.h"

#include "RunHost.h"

#include <QLabel>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

void Quorlen::show_run_progress(const RunProgress &progress)
{
    switch (progress.kind) {
    case RunProgress::Kind::RunStarted:
        textEdit->clear();
        run_place.clear();
        show_run_status({});
        return;
    case RunProgress::Kind::SubjectListed:
    case RunProgress::Kind::CourseEnded:
        append_run_line(progress.text);
        return;
    case RunProgress::Kind::RunEnded:
        append_run_line(progress.text);
        run_place.clear();
        show_run_status({});
        return;
    case RunProgress::Kind::Place:
        run_place = progress.text;
        show_run_status(run_place);
        return;
    case RunProgress::Kind::Step:
        show_run_status(run_place.isEmpty() ? progress.text
                                            : run_place + QStringLiteral("：") + progress.text);
        return;
    }
}

// As plain text, whatever a title holds; the user's cursor and selection stay where they are.
void Quorlen::append_run_line(const QString &line)
{
    QTextCursor end(textEdit->document());
    end.movePosition(QTextCursor::End);
    if (!textEdit->document()->isEmpty())
        end.insertBlock();
    end.insertText(line);
    QScrollBar *scroll = textEdit->verticalScrollBar();
    scroll->setValue(scroll->maximum());
}

// The message keeps left of the site link, which stays where it is: a long one is cut short.
void Quorlen::show_run_status(const QString &text)
{
    const int room = label->x() - 2 * statusbar->style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    statusbar->showMessage(statusbar->fontMetrics().elidedText(text, Qt::ElideRight, room));
}
