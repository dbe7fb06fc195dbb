#pragma once
// The bytes a set of stored files holds before a store that rewrites them
// together (the files of one configuration), so that a store that fails
// part-way puts every one of them back: the files end all old or all new.
// A file that did not exist is removed again.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class StoredFilesSnapshot
{
public:
    explicit StoredFilesSnapshot(const QStringList& paths);

    // Every file back as it was; false when one of them could not be.
    [[nodiscard]] bool restore() const;

private:
    struct File
    {
        QString path;
        std::optional<QByteArray> bytes; // none: the file did not exist
    };
    QList<File> m_files;
};
