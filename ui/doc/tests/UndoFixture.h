#pragma once
// A document with a design model of small flat pieces, and the edits of the undo tests done as the
// tools do them: change the design, put the before and after state into the pending undo data, then
// record the step.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

#include "model/ZModel.h"
#include "platform/Prompt.h"
#include "sys/SysManager.h"
#include "testsupport/TestHome.h"
#include "ui/doc/CWyDoc.h"
#include "ui/doc/UndoHistory.h"

namespace undotest {

inline qorb::cvector<int> Ids(std::initializer_list<int> ids) {
    qorb::cvector<int> v;
    for (int id : ids) v.push_back(id);
    return v;
}

inline std::vector<int> Vec(const qorb::cvector<int>& v) { return std::vector<int>(v.begin(), v.end()); }

// A flat triangle piece with the id, its pattern at (x, 0).
inline qorb::CToyMesh* Piece(int id, double x = 0) {
    auto* p = new qorb::CToyMesh;
    const qorb::Pnt3 pts[3] = {{x, 0, 0}, {x + 40, 0, 0}, {x, 30, 0}};
    for (const qorb::Pnt3& q : pts) {
        qorb::ZVert v;
        v.Co3d() = q;
        v.Co2d() = q;
        p->SetV(v);
    }
    qorb::ZFace f;
    f.SetVertex(0, 1, 2);
    p->SetF(f);
    p->CreateEdgeInfoOfMesh();
    p->SetUnwrappedFlag(true);
    p->m_MeshId = id;
    return p;
}

inline qorb::CPattern PatternOf(int id) {
    qorb::CPattern p;
    p.m_MeshId = id;
    return p;
}

class UndoFixture : public ::testing::Test {
protected:
    void SetUp() override {
        model = doc->State().NewModel();
        history.Reset(doc.get());
    }
    void TearDown() override {
        history.Clear();
        doc.reset();
        delete CSysManager::GetInstance();
    }

    _PendingUndo& Pending() { return doc->State().m_Pending; }

    // Pieces with these ids in front of the work slot, each with a refined mesh and a pattern.
    void AddPieces(std::initializer_list<int> ids) {
        for (int id : ids) {
            model->InsertOneUnwrappedMesh(model->GetUnwrappedMeshSize() - 1, Piece(id));
            model->InsertOneRefinedMesh(model->GetRefinedMeshSize() - 1, Piece(id));
            qorb::CPattern p = PatternOf(id);
            model->AddXPattern(p);
        }
    }
    std::vector<int> PieceIds() const {
        std::vector<int> ids;
        for (int i = 0; i + 1 < model->GetUnwrappedMeshSize(); ++i) ids.push_back(model->GetUnwrappedMesh(i)->m_MeshId);
        return ids;
    }
    qorb::CToyMesh* PieceWithId(int id) const {
        for (int i = 0; i < model->GetUnwrappedMeshSize(); ++i)
            if (model->GetUnwrappedMesh(i)->m_MeshId == id) return model->GetUnwrappedMesh(i);
        return nullptr;
    }

    // The add-pieces tool: the new pieces go into the model, the pending data points at them.
    void RecordAdd(std::initializer_list<int> ids) {
        for (int id : ids) {
            AddPieces({id});
            const int n = model->GetUnwrappedMeshSize();
            Pending().pieces.push_back(model->GetUnwrappedMesh(n - 2));
            Pending().refinedMeshes.push_back(model->GetRefined3DMesh(model->GetRefinedMeshSize() - 2));
            Pending().patterns.push_back(PatternOf(id));
        }
        history.Record(41, nullptr, nullptr);
    }
    // The delete-pieces tool: the pieces leave the model (not deleted) into the pending data.
    void RecordRemove(std::initializer_list<int> ids) {
        for (int id : ids) {
            auto take = [id](qorb::cvector<qorb::CToyMesh*>& list) -> qorb::CToyMesh* {
                for (unsigned i = 0; i + 1 < list.size(); ++i)
                    if (list[i]->m_MeshId == id) {
                        qorb::CToyMesh* m = list[i];
                        list.erase(list.begin() + i);
                        return m;
                    }
                return nullptr;
            };
            qorb::CToyMesh* u = take(*model->GetUnwrappedMeshVarray());
            qorb::CToyMesh* r = take(*model->GetRefinedMeshVarray());
            ASSERT_NE(u, nullptr);
            Pending().pieces.push_back(u);
            Pending().refinedMeshes.push_back(r);
            for (int i = 0; i < model->GetPatternCount(); ++i)
                if (model->GetPattern(i).m_MeshId == id) {
                    Pending().patterns.push_back(model->GetPattern(i));
                    model->DelXPattern(i);
                    break;
                }
        }
        history.Record(42, nullptr, nullptr);
    }
    // A button hole appended to each piece (code 57 and its family).
    void RecordButtonHoles(int code, std::initializer_list<int> ids, float length) {
        qorb::cvector<int> list = Ids(ids);
        for (int id : ids) Pending().buttonHoles.push_back(PieceWithId(id)->m_ButtonHoles);
        for (int id : ids) {
            qorb::_ButtonHole h;
            h.holeLength = length;
            PieceWithId(id)->m_ButtonHoles.push_back(h);
            Pending().buttonHoles.push_back(PieceWithId(id)->m_ButtonHoles);
        }
        history.Record(code, &list, nullptr);
    }

    corvane::testing::ScopedHome home;
    platform::PromptRecorder prompts;
    std::unique_ptr<CWyDoc> doc = std::make_unique<CWyDoc>();
    qorb::ZModel* model = nullptr;
    CUndoHistory history;
};

}  // namespace undotest
