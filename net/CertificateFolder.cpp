/*
 * Drops the certificate bundle from a transfer when libcurl's built-in folder can stand in for it,
 * a choice made once per run at the first call.
 */
#include "CertificateFolder.h"

#include <QDir>
#include <QRegularExpression>
#include <QString>

bool certificate_folder_usable(const char *bundle, const QString &folder)
{
    if (!bundle || folder.isEmpty())
        return false;
    static const QRegularExpression hashed(QStringLiteral("^[0-9a-f]{8}\\.[0-9]+$"));
    return !QDir(folder).entryList(QDir::Files).filter(hashed).isEmpty();
}

void use_certificate_folder(CURL *easy)
{
    static const bool usable = [] {
        const curl_version_info_data *info = curl_version_info(CURLVERSION_NOW);
        // The age is tested first, since an older libcurl's struct may end before capath.
        return info->age >= CURLVERSION_NINTH && info->capath
            && certificate_folder_usable(info->cainfo, QString::fromLocal8Bit(info->capath));
    }();
    if (usable)
        curl_easy_setopt(easy, CURLOPT_CAINFO, nullptr);
}
