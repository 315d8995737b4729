#pragma once

// The update server and the signing keys of the web update's tests: a small HTTP server
// serving the updater and its signature, a key pair that signs them, and the updater
// itself.

#include "support/TestApp.h"

#include "core/data/DataFiles.h"
#include "platform/Database.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <sodium.h>

namespace utiltest {

// A small HTTP server on a free port of this machine, serving the files given by path
// ("/pub/qvupdate") and 404 for anything else.
class UpdateServer : public QObject
{
public:
    QHash<QString, QByteArray> files;
    QStringList requested;

    UpdateServer()
    {
        QVERIFY(m_server.listen(QHostAddress::LocalHost, 0));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                s->setParent(this);
                connect(s, &QTcpSocket::readyRead, this, [this, s] { answer(s); });
            }
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

private:
    void answer(QTcpSocket* s)
    {
        QByteArray& got = m_pending[s];
        got += s->readAll();
        if (!got.contains("\r\n\r\n"))
            return;
        const QString path = QString::fromLatin1(got.split(' ').value(1));
        requested << path;
        QByteArray reply;
        if (files.contains(path)) {
            const QByteArray body = files.value(path);
            reply = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: "
                + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        } else {
            reply = "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nnot found";
        }
        s->write(reply);
        s->disconnectFromHost();
        m_pending.remove(s);
    }

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_pending;
};

struct KeyPair
{
    QByteArray publicKey = QByteArray(crypto_sign_PUBLICKEYBYTES, '\0');
    QByteArray secretKey = QByteArray(crypto_sign_SECRETKEYBYTES, '\0');
    KeyPair()
    {
        QVERIFY(sodium_init() >= 0);
        crypto_sign_keypair(reinterpret_cast<unsigned char*>(publicKey.data()),
                            reinterpret_cast<unsigned char*>(secretKey.data()));
    }
    QByteArray sign(const QByteArray& content) const
    {
        QByteArray sig(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(content.constData()),
                             static_cast<unsigned long long>(content.size()),
                             reinterpret_cast<const unsigned char*>(secretKey.constData()));
        return sig;
    }
};

// An updater that notes the folder it was handed and ends with `exitCode`, padded to
// `size` bytes after its end.
inline QByteArray updaterScript(int exitCode, int size = 150000)
{
    QByteArray s = "#!/bin/sh\nprintf '%s' \"$1\" > \"$1/updater-ran\"\nexit " + QByteArray::number(exitCode) + "\n#";
    s += QByteArray(qMax(0, size - int(s.size()) - 1), 'x');
    s += '\n';
    return s;
}

inline void configure(qvtest::TestApp& t, const QString& server, const QByteArray& key)
{
    t.db(qv::DataFile::Prefs).exec(QStringLiteral("UPDATE \"WebUpdate\" SET \"UpdateServer\" = ?, \"UpdateKey\" = ?"),
                                   {server, QString::fromLatin1(key.toHex())});
}

// The server holds `updater` and its signature by `keys` (as Base64 text when `asText`).
inline void serveSigned(UpdateServer& server, const KeyPair& keys, const QByteArray& updater, bool asText = false)
{
    server.files.insert(QStringLiteral("/pub/qvupdate"), updater);
    const QByteArray signature = keys.sign(updater);
    server.files.insert(QStringLiteral("/pub/qvupdate.sig"), asText ? signature.toBase64() : signature);
}

} // namespace utiltest
