#include "CertificateFolder.h"

#include <QDir>
#include <QRegularExpression>
#include <QString>

namespace {

// Whether libcurl's own certificate folder is there and holds certificates under their
// hashes ("5ad8a5d6.0"), as update-ca-certificates keeps it; without those names OpenSSL
// could find nothing in it.
bool certificate_folder_usable()
{
    const curl_version_info_data *info = curl_version_info(CURLVERSION_NOW);
    if (info->age < CURLVERSION_NINTH || !info->capath || !info->cainfo)
        return false;
    const QDir folder(QString::fromLocal8Bit(info->capath));
    static const QRegularExpression hashed(QStringLiteral("^[0-9a-f]{8}\\.[0-9]+$"));
    return !folder.entryList(QDir::Files).filter(hashed).isEmpty();
}

} // namespace

void use_certificate_folder(CURL *easy)
{
    static const bool usable = certificate_folder_usable();
    if (usable)
        curl_easy_setopt(easy, CURLOPT_CAINFO, nullptr);
}
