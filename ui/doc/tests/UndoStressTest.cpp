// Ten thousand random record, undo, redo and reset steps over pieces, button holes and cut lines: the
// model's pieces stay whole and unique, no link names a line the network lacks, and (under the
// sanitizers) nothing leaks or is freed twice.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "ui/doc/tests/UndoFixture.h"

using namespace undotest;
using qorb::C3DLine;
using qorb::Pnt3;

namespace {

// The two tools change the network first and then fill the pending data and record, so the history
// sees an edit that has already been made.
class UndoStress : public UndoFixture {
protected:
    // The add-line tool: a new line linked both ways to a line of the network.
    void RecordAddLine(std::mt19937& rng) {
        qorb::CSeamLine& net = model->GetCutLine();
        C3DLine l;
        l.id = net.GetNewId();
        l.type = C3DLine::kCuttingLine;
        if (net.GetCLineSize() > 0) {
            // This reference points into the network's own array, so it is used up before AddCLine
            // below, which can move the lines.
            C3DLine& other = net.clines[rng() % net.GetCLineSize()];
            const Pnt3 p(double(l.id), 0, 0);
            l.interClineIds.push_back(other.id);
            l.interpInFIds.push_back(0);
            l.interp.push_back(p);
            other.interClineIds.push_back(l.id);
            other.interpInFIds.push_back(0);
            other.interp.push_back(p);
        }
        net.AddCLine(l);
        // Only the new line is recorded, not the other one that gained a link. Undo must still
        // take that link away, or CheckModel finds an id with no line.
        Pending().cutlines.lines.push_back(l);
        Pending().cutlines.lineKinds.push_back(3);
        history.Record(2, nullptr, nullptr);
    }
    // The delete-line tool: the line goes, and with it the other lines' links to it.
    void RecordRemoveLine(std::mt19937& rng) {
        qorb::CSeamLine& net = model->GetCutLine();
        // Nothing to delete means no step, and the modulo below needs a size above zero.
        if (net.GetCLineSize() == 0) return;
        const unsigned i = rng() % net.GetCLineSize();
        // A copy, because the erase below removes the original and the record needs the line with
        // its links.
        const C3DLine l = net.clines[i];
        net.clines.erase(net.clines.begin() + i);
        for (C3DLine& other : net.clines)
            for (unsigned k = other.interClineIds.size(); k-- > 0;)
                if (other.interClineIds[k] == l.id) {
                    other.interClineIds.erase(other.interClineIds.begin() + k);
                    other.interpInFIds.erase(other.interpInFIds.begin() + k);
                    other.interp.erase(other.interp.begin() + k);
                }
        Pending().cutlines.lines.push_back(l);
        Pending().cutlines.lineKinds.push_back(4);
        history.Record(2, nullptr, nullptr);
    }
    // A failed assertion leaves only this method, so the caller has to ask HasFatalFailure
    // afterwards.
    void CheckModel() {
        std::set<const qorb::CToyMesh*> seen;
        std::set<int> ids;
        for (int i = 0; i < model->GetUnwrappedMeshSize(); ++i) {
            const qorb::CToyMesh* m = model->GetUnwrappedMesh(i);
            ASSERT_TRUE(seen.insert(m).second) << "a piece twice in the model";
            ASSERT_TRUE(ids.insert(m->m_MeshId).second) << "piece id " << m->m_MeshId << " twice";
            // Pieces have three vertices and the closing entry none: with three pieces the list
            // has four entries, the last with id -1, and there are three patterns.
            ASSERT_EQ(m->GetVSize(), i + 1 < model->GetUnwrappedMeshSize() ? 3 : 0);
        }
        ASSERT_EQ(model->GetUnwrappedMesh(model->GetUnwrappedMeshSize() - 1)->m_MeshId, -1);
        ASSERT_EQ(model->GetRefinedMeshSize(), model->GetUnwrappedMeshSize());
        ASSERT_EQ(model->GetPatternCount(), model->GetUnwrappedMeshSize() - 1);
        // All ids are gathered before the links are checked, since a line may link to one that
        // comes later.
        std::set<int> lines;
        for (const C3DLine& l : model->GetCutLine().clines) ASSERT_TRUE(lines.insert(l.id).second);
        for (const C3DLine& l : model->GetCutLine().clines) {
            ASSERT_EQ(l.interClineIds.size(), l.interp.size());
            for (int id : l.interClineIds) ASSERT_TRUE(lines.count(id)) << "line " << l.id << " links " << id;
        }
    }
};

TEST_F(UndoStress, RandomStepsKeepTheDesignWhole) {
    // A fixed seed repeats the same steps in every run, so a reported step number can be reached
    // again.
    std::mt19937 rng(49);
    AddPieces({1, 2, 3});
    // Starts above the first three ids and only counts up, so an undone piece's id is not handed
    // out again.
    int nextId = 100;
    int undone = 0, redone = 0;
    for (int step = 0; step < 10000; ++step) {
        // Out of 100: 45 edits, 25 undos, 28 redos and 2 resets. An edit that finds nothing to
        // work on records nothing.
        const unsigned op = rng() % 100;
        if (op < 45) {
            const std::vector<int> ids = PieceIds();
            switch (rng() % 5) {
            case 0: RecordAdd({nextId++}); break;
            case 1:
                if (!ids.empty()) RecordRemove({ids[rng() % ids.size()]});
                break;
            case 2:
                if (!ids.empty()) RecordButtonHoles(57 + int(rng() % 3), {ids[rng() % ids.size()]}, float(step));
                break;
            case 3: RecordAddLine(rng); break;
            case 4: RecordRemoveLine(rng); break;
            }
        } else if (op < 70) {
            undone += history.Undo();
        } else if (op < 98) {
            redone += history.Redo();
        } else {
            history.Reset(doc.get());
        }
        ASSERT_EQ(history.GetUndoDepth() + history.GetRedoDepth() <= CUndoHistory::kSteps, true);
        CheckModel();
        if (HasFatalFailure()) FAIL() << "after step " << step;
    }
    // The counters add one for each call that reports success, so a run where undo and redo mostly
    // had nothing to do fails here.
    EXPECT_GT(undone, 1000);
    EXPECT_GT(redone, 500);
}

}  // namespace
