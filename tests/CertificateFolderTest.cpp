#include "CertificateFolder.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

const char bundle[] = "/etc/ssl/certs/ca-certificates.crt";

// A libcurl's certificate places: whether it names a bundle, and what its folder holds.
struct CertificatePlaces {
    const char *name;
    bool with_bundle;
    // The folder's files; "dir:" before a name makes a folder of it, "link:" a link to a
    // certificate file beside it, as update-ca-certificates makes them.
    QStringList entries;
    bool folder_usable;
};

void PrintTo(const CertificatePlaces &places, std::ostream *out)
{
    *out << places.name;
}

class CertificateFolderTest : public ::testing::TestWithParam<CertificatePlaces> {};

TEST_P(CertificateFolderTest, FolderIsChosenOnlyWhereItHoldsCertificatesUnderTheirHashes)
{
    const CertificatePlaces &places = GetParam();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const QString &entry : places.entries) {
        if (entry.startsWith("dir:")) {
            ASSERT_TRUE(QDir(folder.path()).mkdir(entry.mid(4)));
            continue;
        }
        const bool link = entry.startsWith("link:");
        const QString name = link ? entry.mid(5) : entry;
        QFile file(folder.filePath(link ? name + ".pem" : name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("-----BEGIN CERTIFICATE-----\n");
        file.close();
        if (link) {
            ASSERT_TRUE(QFile::link(file.fileName(), folder.filePath(name)));
        }
    }

    EXPECT_EQ(certificate_folder_usable(places.with_bundle ? bundle : nullptr, folder.path()),
              places.folder_usable);
}

const CertificatePlaces places[] = {
    {"hashed_certificates_beside_the_bundle", true, {"5ad8a5d6.0", "ca-certificates.crt"}, true},
    {"a_second_certificate_of_one_hash", true, {"5ad8a5d6.1"}, true},
#ifndef Q_OS_WIN
    {"hashes_linked_to_the_certificates", true, {"link:5ad8a5d6.0"}, true},
#endif
    {"no_bundle_to_leave_out", false, {"5ad8a5d6.0"}, false},
    {"an_empty_folder", true, {}, false},
    {"certificates_under_their_own_names", true, {"ISRG_Root_X1.pem", "ca.crt"}, false},
    {"a_hash_in_capitals", true, {"5AD8A5D6.0"}, false},
    {"a_hash_too_short", true, {"5ad8a5d.0"}, false},
    {"a_hash_without_its_number", true, {"5ad8a5d6.", "5ad8a5d6.pem"}, false},
    {"a_hash_within_a_longer_name", true, {"old-5ad8a5d6.0", "5ad8a5d6.0.pem"}, false},
    {"a_folder_named_as_a_hash", true, {"dir:5ad8a5d6.0"}, false},
};

INSTANTIATE_TEST_SUITE_P(Places, CertificateFolderTest, ::testing::ValuesIn(places),
                         [](const auto &info) { return std::string(info.param.name); });

// A libcurl that names no folder, or one that is not there, keeps its bundle.
TEST(CertificateFolderChoiceTest, NoFolderOrAMissingOneKeepsTheBundle)
{
    QTemporaryDir parent;
    EXPECT_FALSE(certificate_folder_usable(bundle, QString()));
    EXPECT_FALSE(certificate_folder_usable(bundle, parent.filePath("gone")));
}

} // namespace
