#pragma once

#include <QJsonValue>
#include <QString>

// Converts the codes of a connection setting (meter model, connect way, parity) to the
// texts of "settings.json" and the device dialogs and back, and normalises IPv4 texts.
// Holds no state.
class SettingCodec
{
public:
    // The code's text as a JSON string; JSON null for a code outside the table.
    QJsonValue modelToJson(int model) const;
    QJsonValue connectWayToJson(int connectWay) const;
    QJsonValue parityToJson(int parity) const;

    // Exact, case-sensitive; an unknown text gives the fallback: model 3, connect way 1,
    // parity 3. A model is also known by its Parse folder's name ("OvriDCEV").
    int modelFromText(const QString &text) const;
    // A model's text or its Parse folder's name: any other text names no model.
    bool isModelText(const QString &text) const;
    int connectWayFromText(const QString &text) const;
    int parityFromText(const QString &text) const;

    // The code's text; empty for a code outside the table.
    QString modelToText(int model) const;
    QString connectWayToText(int connectWay) const;

    // Drops the leading zeros of every number ("192.000.002.010" gives "192.0.2.10").
    QString normalizeIpAddress(const QString &ipAddress) const;
};
