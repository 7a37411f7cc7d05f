#include "RunBackground.h"

#include <QProcess>

void RunBackground::let_go(QProcess *download_manager)
{
    let_go_.removeAll(nullptr);
    QObject::connect(download_manager, qOverload<int, QProcess::ExitStatus>(&QProcess::finished),
                     download_manager, &QObject::deleteLater);
    let_go_.append(download_manager);
}
