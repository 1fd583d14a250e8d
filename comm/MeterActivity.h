#pragma once

#include "comm/ViewOperation.h"

#include <QObject>
#include <QVector>

#include <initializer_list>

// What one meter is doing, request by request: the one record the request worker keeps of
// it and the meter's window asks before and while it waits. A request the worker takes is
// queued, runs once the meter is free (in the order the requests were made), and leaves the
// record once it is reported: ended, or dropped before it ran (its page left, a stop, the
// program closing). Nothing waits here: a wait of the window runs the events until the
// record says what it waits for, and every change says so (changed()).
class MeterActivity : public QObject
{
    Q_OBJECT
public:
    enum class Stage { Queued, Running };
    struct Request
    {
        quint64 id = 0;
        ViewOperation operation = ViewRead;
        Stage stage = Stage::Queued;
    };

    explicit MeterActivity(QObject *parent = nullptr) : QObject(parent) {}

    // The requests not yet reported, the running one first, then the queued in their order.
    const QVector<Request> &requests() const { return m_requests; }
    bool isIdle() const { return m_requests.isEmpty(); }
    // Whether a request of one of these operations is queued or running.
    bool holds(std::initializer_list<ViewOperation> operations) const
    {
        for (const Request &r : m_requests) {
            for (ViewOperation op : operations) {
                if (r.operation == op)
                    return true;
            }
        }
        return false;
    }

    // The worker's side.
    void queue(quint64 id, ViewOperation operation)
    {
        m_requests.append(Request{id, operation, Stage::Queued});
        emit changed();
    }
    void run(quint64 id)
    {
        for (Request &r : m_requests) {
            if (r.id == id)
                r.stage = Stage::Running;
        }
        emit changed();
    }
    // The request was reported (ended or dropped): it is done with.
    void leave(quint64 id)
    {
        for (int i = 0; i < m_requests.size(); ++i) {
            if (m_requests.at(i).id == id) {
                m_requests.remove(i);
                break;
            }
        }
        emit changed();
    }

signals:
    void changed();

private:
    QVector<Request> m_requests;
};
