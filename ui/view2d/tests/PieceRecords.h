#pragma once
// Pieces as the design-file writer writes them, for comparing a design before and after a step: equal
// records, equal pieces.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "model/ZModel.h"
#include "qorb/Scene.h"
#include "qorb/Stream.h"

namespace view2dtest {

// The record with the piece's arrow flag as its arrows say: drawing refreshes the flag, so without
// this a record would depend on whether a frame was drawn since the arrows changed.
inline std::string Record(const qorb::CToyMesh& p) {
    qorb::CToyMesh refreshed(p);
    refreshed.IsAdjDirExist();
    qorb::C3DScene scene;
    qorb::CmemStream m;
    EXPECT_TRUE(refreshed.SaveWY(m, scene));
    return std::string(reinterpret_cast<const char*>(m.data()), m.size());
}

// Every piece's record by id (the placeholder left out).
inline std::map<int, std::string> Records(qorb::ZModel& m) {
    std::map<int, std::string> out;
    for (int i = 0; i + 1 < m.GetUnwrappedMeshSize(); ++i) out[m.GetUnwrappedMesh(i)->m_MeshId] = Record(*m.GetUnwrappedMesh(i));
    return out;
}

} // namespace view2dtest
