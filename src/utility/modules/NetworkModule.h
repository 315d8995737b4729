#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>

// The network module's entry: fetches `url` whole, as the web update's download describes
// (an event loop runs meanwhile; `timeoutMs` without a byte, `deadlineMs` for the whole
// and `maxBytes` end it). True with the bytes in `body`; false with `stop` saying which of
// the two limits ended it, or (QvFetchFailed) with the network's reason in `error`, so
// that the program says the limits in the shop's language. The program loads the network
// libraries only when it first downloads.
enum QvFetchStop : int { QvFetchFailed = 0, QvFetchPastDeadline = 1, QvFetchTooLarge = 2 };
extern "C" bool qvFetch(const QUrl& url, int timeoutMs, const std::function<void(qint64, qint64)>& progress,
                        qint64 maxBytes, int deadlineMs, QByteArray* body, int* stop, QString* error);
using QvFetchCall = decltype(&qvFetch);
#define QV_NETWORK_MODULE "qvnetwork"
#define QV_NETWORK_ENTRY "qvFetch"
