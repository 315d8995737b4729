// The network module: downloads with Qt Network, for the web update.
#include "utility/modules/NetworkModule.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QTimer>

extern "C" Q_DECL_EXPORT bool qvFetch(const QUrl& url, int timeoutMs,
                                      const std::function<void(qint64, qint64)>& progress, qint64 maxBytes,
                                      int deadlineMs, QByteArray* body, QString* error)
{
    bool ok = false;
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    // A redirect may go from HTTP to HTTPS, never back.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = manager.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The transfer timeout starts again at every byte: only a deadline for the whole and
    // a cap on its size end a server that sends slowly or without end.
    QString stopped;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        stopped = QStringLiteral("%1: the download did not end within %2 seconds").arg(url.toString()).arg(deadlineMs / 1000.0);
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64 total) {
        if (stopped.isEmpty() && (received > maxBytes || total > maxBytes)) {
            stopped = QStringLiteral("%1: the download is larger than %2 bytes").arg(url.toString()).arg(maxBytes);
            reply->abort();
            return;
        }
        if (progress)
            progress(received, total);
    });
    if (!reply->isFinished()) {
        deadline.start(deadlineMs);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (!stopped.isEmpty()) {
        *error = stopped;
    } else if (reply->error() != QNetworkReply::NoError) {
        *error = QStringLiteral("%1: %2").arg(url.toString(), reply->errorString());
    } else {
        *body = reply->readAll();
        ok = body->size() <= maxBytes;
        if (!ok)
            *error = QStringLiteral("%1: the download is larger than %2 bytes").arg(url.toString()).arg(maxBytes);
    }
    reply->deleteLater();
    return ok;
}
