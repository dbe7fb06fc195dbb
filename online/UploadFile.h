#pragma once
#include "TLAccountManage.h"

#include <QHash>

class QFile;

// Uploads a configuration folder: zips it (with its sub-folders) into the
// archive "<folder>.zip" beside it and sends that archive as the mouse
// configuration archive or the macro archive. Each upload keeps its own
// archive file open until its reply has been evaluated, so that the request
// can stream it; two uploads may be in flight at once.
class UploadFile : public TLAccountManage
{
    Q_OBJECT
public:
    explicit UploadFile(QObject* parent = nullptr);
    ~UploadFile() override;

    // state false: the mouse configuration archive, true: the macro archive.
    // A folder that cannot be zipped sends nothing and answers nothing.
    Q_INVOKABLE void UploadConfigFile(const QString& fileName, bool state);

    // The number of archives held open for uploads in flight.
    int uploadsInFlight() const { return m_archiveOfReply.size(); }

signals:
    void sigUploadFileRet(int rCode, const QString& rMsg, const QString& path);

protected:
    void slots_onSigFinished(QNetworkReply* reply) override;

private:
    QHash<QNetworkReply*, QFile*> m_archiveOfReply;
};
