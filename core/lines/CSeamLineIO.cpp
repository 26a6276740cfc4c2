// The network's tagged records: "CUTL " lines, "LKPT " links, "MXID " largest id, "CLID " -1,
// "LIND"; the older form without separators and the feature-line form.
#include "core/lines/CSeamLine.h"
#include "qorb/Stream.h"
#include "qorb/TaggedRecord.h"

namespace qorb {

bool CSeamLine::SaveV100(CStreamBaseO& os) const {
    os << "CUTL " << int(clines.size()) << "\n";
    for (const C3DLine& l : clines) l.SaveV100(os);
    os << "LKPT " << 2 << "\n";
    for (const auto& links : cptLinks) {
        os << links.size() << "\n";
        for (const cvector<int>& l : links) {
            os << l.size() << "\n";
            for (int k : l) os << k << " ";
        }
    }
    os << "MXID " << maxId << "\n";
    os << "CLID " << -1 << "\n";
    os << "LIND" << "\n";
    return true;
}

bool CSeamLine::Save(CStreamBaseO& os) const {
    os << "CUTL" << int(clines.size());
    for (const C3DLine& l : clines) l.Save(os);
    os << "LKPT" << 2;
    for (const auto& links : cptLinks) {
        os << links.size();
        for (const cvector<int>& l : links) {
            os << l.size();
            for (int k : l) os << k;
        }
    }
    os << "MXID" << maxId << "CLID" << -1 << "LIND";
    return true;
}

bool CSeamLine::SaveFeatureLines(CStreamBaseO& os) const {
    int m = 0;
    for (const C3DLine& l : clines) m += l.layer == -1;
    if (m == 0) return false;
    os << "CUTL" << m;
    for (const C3DLine& l : clines)
        if (l.layer == -1) l.Save(os);
    os << "LIND";
    return true;
}

namespace {

// Before each line of "CUTL": a stream that has ended holds no more lines, whatever the count said;
// stopping there keeps a damaged count from filling memory with empty lines.
bool ReadingLeft(CStreamBaseI& is) {
    if (!is.eof()) return true;
    is.mark_damaged();
    return false;
}

}  // namespace

void CSeamLine::RaiseMaxId() {
    for (const C3DLine& l : clines)
        if (l.id >= maxId) maxId = l.id < INT32_MAX ? l.id + 1 : INT32_MAX;
}

bool CSeamLine::Read(CStreamBaseI& is, float version, const CString& name, bool withSeparators, Form form) {
    Clear();
    const bool sep = withSeparators && form == Form::design;
    TagReader r(is, sep);
    bool ok = true;
    bool badLinks = false;
    for (;;) {
        // The end of the stream before "LIND" cuts the record short: what was read stays.
        if (!r.next("LIND")) break;
        if (r.is("CUTL")) {
            r.blank();
            int n = r.value<int>();
            // Each line record takes at least its end tag "CEND" (and its newline in the newer forms).
            CheckCount(is, n, form == Form::older ? 4 : 5, "count of CUTL");
            for (int i = 0; i < n; ++i) {
                if (!ReadingLeft(is)) break;
                std::uint64_t before = is.bytes_read();
                clines.push_back(C3DLine());
                C3DLine& l = clines.back();
                if (form == Form::design)
                    l.LoadWY(is, version, name, withSeparators);
                else if (form == Form::v100)
                    l.LoadV100(is, version, name);
                else
                    l.Load(is);
                // A line that took no byte (a version its reader refuses): the rest would take none either.
                if (is.bytes_read() == before) break;
            }
        } else if (r.is("LKPT")) {
            r.blank();
            std::uint32_t k = r.check_count(r.value<int>(), 4);
            for (std::uint32_t a = 0; a < k; ++a) {
                // A network has two link lists; a record with more is damaged: the extra ones are read
                // and dropped so the rest of the record still lines up.
                cvector<cvector<int>> extra;
                cvector<cvector<int>>& lists = a < 2 ? cptLinks[a] : extra;
                std::uint32_t m = r.check_count(r.value<int>(), 4);
                lists.resize(m);
                for (std::uint32_t i = 0; i < m; ++i) {
                    std::uint32_t c = r.check_count(r.value<int>(), 4);
                    lists[i].resize(c);
                    for (std::uint32_t j = 0; j < c; ++j) r.value(lists[i][j]);
                }
            }
            badLinks = badLinks || k > 2;
        } else if (r.is("MXID")) {
            r.blank();
            r.value(maxId);
        } else if (r.is("CLID")) {
            r.blank();
            r.value<int>();
        } else if (r.is("LIND")) {
            if (form != Form::older) r.end_line();
            break;
        } else {
            ok = false;
            break;
        }
    }
    // Fresh ids stay above every id read, whatever became of the record.
    RaiseMaxId();
    // Link indexes that name no line would be followed into other memory; drop them and leave the
    // links for a rebuild.
    for (auto& links : cptLinks) {
        for (cvector<int>& l : links) {
            unsigned kept = 0;
            for (unsigned j = 0; j < l.size(); ++j)
                if (IsLine(l[j])) l[kept++] = l[j];
            if (kept != l.size()) {
                l.resize(kept);
                linesChanged = true;
            }
        }
    }
    return ok && !badLinks;
}

bool CSeamLine::LoadWY(CStreamBaseI& is, float version, CString name, bool withSeparators) {
    return Read(is, version, name, withSeparators, Form::design);
}

bool CSeamLine::LoadV100(CStreamBaseI& is, float version, CString name) {
    return Read(is, version, name, false, Form::v100);
}

bool CSeamLine::Load(CStreamBaseI& is) { return Read(is, 0, CString(), false, Form::older); }

bool CSeamLine::LoadV100_single(CStreamBaseI&, float, CString) {
    Clear();
    return true;
}

bool CSeamLine::LoadFeatureLines(CStreamBaseI& is) {
    Clear();
    TagReader r(is, false);
    bool ok = true;
    for (;;) {
        if (!r.next("LIND")) break;
        if (r.is("CUTL")) {
            int m = r.value<int>();
            CheckCount(is, m, 4, "count of CUTL");
            for (int i = 0; i < m; ++i) {
                if (!ReadingLeft(is)) break;
                clines.push_back(C3DLine());
                clines.back().Load(is);
            }
        } else if (r.is("LIND")) {
            break;
        } else {
            ok = false;
            break;
        }
    }
    RaiseMaxId();
    return ok;
}

}  // namespace qorb
