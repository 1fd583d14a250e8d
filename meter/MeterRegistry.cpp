#include "meter/MeterRegistry.h"

namespace {

MeterRegistry *registryObject = nullptr;
bool registryDestroyed = false;

// The registry exists before main runs and is never deleted by the program.
struct CreateMeterRegistry
{
    CreateMeterRegistry() { MeterRegistry::instance(); }
} createMeterRegistry;

} // namespace

MeterRegistry::MeterRegistry() { initialize(); }

MeterRegistry *MeterRegistry::instance()
{
    // Made on first use, so a static initialiser elsewhere may use it too.
    if (!registryObject && !registryDestroyed)
        registryObject = new MeterRegistry;
    return registryObject;
}

void MeterRegistry::destroyInstance()
{
    delete registryObject;
    registryObject = nullptr;
    registryDestroyed = true;
}

int MeterRegistry::initialize() { return 0; }

void MeterRegistry::insert(const SortString &key, Meter *const &meter) { m_meters.insert(key, meter); }

Meter *&MeterRegistry::meter(const SortString &key) { return m_meters[key]; }

void MeterRegistry::clear() { m_meters.clear(); }

int MeterRegistry::remove(const SortString &key) { return m_meters.remove(key); }

QList<SortString> MeterRegistry::keys() const { return m_meters.keys(); }
