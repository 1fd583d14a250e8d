#include "comm/ValueLines.h"

#include "comm/CommLogging.h"

#include <QtGlobal>

ValueLines::ValueLines() : m_linePerMessage(qEnvironmentVariableIsSet("QT_MESSAGE_PATTERN")) {}

bool ValueLines::enabled() { return lcCommValues().isDebugEnabled(); }

void ValueLines::add(const QString &head, const QString &text)
{
    if (m_linePerMessage) {
        qCDebug(lcCommValues).noquote().nospace() << head << text;
        return;
    }
    if (!m_text.isEmpty())
        m_text += QLatin1Char('\n');
    m_text += head;
    m_text += text;
}

void ValueLines::write()
{
    if (m_text.isEmpty())
        return;
    qCDebug(lcCommValues).noquote() << m_text;
    m_text.resize(0); // keeps the capacity for the next block
}
