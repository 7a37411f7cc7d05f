/*
 * Tries the program's folder and then Qt's, and installs the first catalogue that loads; if
 * neither has one, a console line tells the user.
 */
#include "ChineseQtTexts.h"

#include "Console.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

void install_chinese_qt_texts()
{
    const QString catalogue = QStringLiteral("qtbase_zh_CN");
    // Owned by the application, which consults it as long as it lives.
    auto *translator = new QTranslator(QCoreApplication::instance());
    for (const QString &folder : {QCoreApplication::applicationDirPath(),
                                  QLibraryInfo::location(QLibraryInfo::TranslationsPath)}) {
        if (translator->load(catalogue, folder)) {
            QCoreApplication::installTranslator(translator);
            return;
        }
    }
    // Nothing was installed, so the translator would otherwise stay with the application, unused,
    // until exit.
    delete translator;
    console::write_line(
        QStringLiteral("没有找到 Qt 的中文翻译 %1.qm：对话框的按钮会显示英文。").arg(catalogue));
}
