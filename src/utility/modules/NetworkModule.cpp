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
                                      int deadlineMs, QByteArray* body, int* stop, QString* error)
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
    int stopped = QvFetchFailed;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        stopped = QvFetchPastDeadline;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64 total) {
        if (stopped == QvFetchFailed && (received > maxBytes || total > maxBytes)) {
            stopped = QvFetchTooLarge;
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
    *stop = stopped;
    if (stopped == QvFetchFailed && reply->error() != QNetworkReply::NoError) {
        *error = QStringLiteral("%1: %2").arg(url.toString(), reply->errorString());
    } else if (stopped == QvFetchFailed) {
        *body = reply->readAll();
        ok = body->size() <= maxBytes;
        if (!ok)
            *stop = QvFetchTooLarge;
    }
    reply->deleteLater();
    return ok;
}
