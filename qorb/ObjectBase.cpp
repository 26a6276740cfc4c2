/*
 * Saves and loads a name through a stream, switching it to binary first and leaving it so; also
 * copies an entity's base fields.
 */
#include "qorb/ObjectBase.h"

#include "qorb/Stream.h"

namespace qorb {

bool CName::Save(CStreamBaseO& out) {
    out.SetAsciiMode(false);
    out << m_Name;
    return true;
}

bool CName::Load(CStreamBaseI& in) {
    in.SetAsciiMode(false);
    in >> m_Name;
    return true;
}

CGeoEntity& CGeoEntity::operator=(const CGeoEntity& o) {
    if (this == &o) return *this;
    m_Name = o.m_Name;
    m_nType = o.m_nType;
    m_nReserved = o.m_nReserved;
    return *this;
}

} // namespace qorb
