// The cut line's tagged records: the design-file form ("SEPT " ... "CEND" with separators) and the
// older form without separators.
#include <string>

#include "core/lines/C3DLine.h"
#include "qorb/Stream.h"
#include "qorb/TaggedRecord.h"

namespace qorb {

namespace {

// A point list item: x " " y " " z "\n".
void PutItem(CStreamBaseO& os, const Pnt3& p) { os << p.x << " " << p.y << " " << p.z << "\n"; }

// Reads the coordinates as three separate values, matching PutItem, while Load reads each point as
// one value.
Pnt3 GetItem(TagReader& r) {
    Pnt3 p;
    r.value(p.x);
    r.value(p.y);
    r.value(p.z);
    return p;
}

// Each number is followed by a blank and the list by no line break, so the next tag stands on the
// same line.
void PutInts(CStreamBaseO& os, const cvector<int>& v) {
    for (int x : v) os << x << " ";
}

void PutItems(CStreamBaseO& os, const cvector<Pnt3>& v) {
    for (const Pnt3& p : v) PutItem(os, p);
}

// A face or edge id from a file: -1 (none) or an index; anything below is damage.
int CheckedId(TagReader& r, int v) {
    // The message carries the current tag, so a damaged file shows which record held the bad id.
    if (v < -1) {
        std::string m = "id " + std::to_string(v) + " after " + std::string(r.tag()) + " (damaged data)";
        r.stream().throw_exception(m.c_str());
    }
    return v;
}

template <class Count>
void ReadIds(TagReader& r, cvector<int>& out, bool checked) {
    // Count must be the type the writer used: int where it casts the size, unsigned where it
    // writes size() as it is.
    std::uint32_t n = r.count<Count>(4);
    out.resize(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        int v = r.value<int>();
        out[i] = checked ? CheckedId(r, v) : v;
    }
}

template <class Count>
void ReadItems(TagReader& r, cvector<Pnt3>& out) {
    // The 3 goes with items read as three separate values; Load reads whole points and passes only
    // the 24.
    std::uint32_t n = r.count<Count>(24, 3);
    out.resize(n);
    for (std::uint32_t i = 0; i < n; ++i) out[i] = GetItem(r);
}

}  // namespace

// Writes the form that LoadWY reads with separators. Each tag is followed by its count or value,
// and LoadWY finds records by tag, so their order is not fixed, except that "CEND" must come last
// because reading stops there.
bool C3DLine::SaveV100(CStreamBaseO& os) const {
    os << "SEPT " << 2 << "\n";
    PutItem(os, cpt[0]);
    PutItem(os, cpt[1]);
    os << "STFS " << 2 << "\n" << cf[0] << " " << cf[1] << " ";
    // Only the count is written, without items, and LoadWY accordingly reads a single int for this
    // tag. The older form written by Save differs here.
    os << "BYTR " << 2 << "\n";
    os << "EDGE " << int(edges.size()) << "\n";
    PutInts(os, edges);
    os << "INPT " << int(ipts.size()) << "\n";
    PutItems(os, ipts);
    os << "RATO " << 0 << "\n";
    os << "FSID " << int(ifs.size()) << "\n";
    PutInts(os, ifs);
    os << "CLTY " << type << "\n";
    os << "CLID " << id << "\n";
    os << "CLLY " << layer << "\n";
    os << "INTP " << interp.size() << "\n";
    PutItems(os, interp);
    os << "ICID " << interClineIds.size() << "\n";
    PutInts(os, interClineIds);
    os << "IPID " << interpInFIds.size() << "\n";
    PutInts(os, interpInFIds);
    os << "LPID " << lpid << "\n";
    os << "FATH " << fatherId << "\n";
    os << "NORM " << norm << "\n";
    os << "OTTY " << sourceType << "\n";
    // From here on the tags have no blank after them, apart from the closing record. LoadWY leaves
    // out its blank() call for exactly these four, CNTF, CTUW, IPUV and ALUV, so the two must
    // change together.
    os << "CNTF" << symLine << "\n";
    os << "CTUW" << 2 << "\n";
    PutItem(os, cptBary[0]);
    PutItem(os, cptBary[1]);
    os << "IPUV" << iptBary.size() << "\n";
    PutItems(os, iptBary);
    os << "ALUV" << baryCenterCoors.size() << "\n";
    PutItems(os, baryCenterCoors);
    os << "CEND" << "\n";
    return true;
}

// Reads records by tag in whatever order they come until "CEND". Only a negative version gives
// false. The three crossing lists are emptied first, while other fields keep their old values when
// their tag does not appear.
bool C3DLine::LoadWY(CStreamBaseI& is, float version, CString, bool withSeparators) {
    if (version < 0) return false;
    edges.clear();
    ipts.clear();
    ifs.clear();
    TagReader r(is, withSeparators);
    for (;;) {
        // A stream that ends before "CEND" cuts the record short: what was read stays, and the stream
        // is marked damaged.
        if (!r.next("CEND")) return true;
        if (r.is("SEPT")) {
            r.blank();
            std::uint32_t c = r.count<int>(24, 3);
            for (std::uint32_t i = 0; i < c; ++i) {
                Pnt3 p = GetItem(r);
                if (i < 2) cpt[i] = p;  // more than two: read and dropped
            }
        } else if (r.is("STFS")) {
            r.blank();
            std::uint32_t c = r.count<int>(4);
            for (std::uint32_t i = 0; i < c; ++i) {
                int f = CheckedId(r, r.value<int>());
                // Faces past the second are still read, so that the reader stands at the next tag
                // afterwards.
                if (i < 2) cf[i] = f;
            }
        } else if (r.is("BYTR") || r.is("RATO")) {
            r.blank();
            r.value<int>();
        } else if (r.is("EDGE")) {
            r.blank();
            ReadIds<int>(r, edges, true);
        } else if (r.is("INPT")) {
            r.blank();
            ReadItems<int>(r, ipts);
        } else if (r.is("FSID")) {
            r.blank();
            ReadIds<int>(r, ifs, true);
        } else if (r.is("CLTY")) {
            r.blank();
            r.value(type);
        } else if (r.is("CLID")) {
            r.blank();
            r.value(id);
        } else if (r.is("CLLY")) {
            r.blank();
            r.value(layer);
        } else if (r.is("INTP")) {
            r.blank();
            ReadItems<unsigned>(r, interp);
        } else if (r.is("ICID")) {
            r.blank();
            // These ids are read unchecked, so values below -1 pass here, unlike in the edge and
            // face lists.
            ReadIds<unsigned>(r, interClineIds, false);
        } else if (r.is("IPID")) {
            r.blank();
            ReadIds<unsigned>(r, interpInFIds, true);
        } else if (r.is("LPID")) {
            r.blank();
            r.value(lpid);
        } else if (r.is("FATH")) {
            r.blank();
            r.value(fatherId);
        } else if (r.is("NORM")) {
            r.blank();
            r.value(norm);
        } else if (r.is("OTTY")) {
            r.blank();
            r.value(sourceType);
        } else if (r.is("CNTF")) {
            r.value(symLine);
        } else if (r.is("CTUW")) {
            std::uint32_t c = r.count<int>(24, 3);
            for (std::uint32_t i = 0; i < c; ++i) {
                Pnt3 p = GetItem(r);
                if (i < 2) cptBary[i] = p;
            }
        } else if (r.is("IPUV")) {
            ReadItems<unsigned>(r, iptBary);
        } else if (r.is("ALUV")) {
            ReadItems<unsigned>(r, baryCenterCoors);
        } else if (r.is("CEND")) {
            // The writer ends the record with a line break, which is consumed here so that
            // whatever follows starts cleanly.
            r.end_line();
            return true;
        }
        // any other 4 bytes: the next 4 are taken as the next tag
    }
}

// Same tags and branches as the design-file form; only the reader is told that there are no
// separators.
bool C3DLine::LoadV100(CStreamBaseI& is, float version, CString name) {
    return LoadWY(is, version, name, false);
}

// Takes nothing from the stream. It only empties the three crossing lists, and refuses a negative
// version as LoadWY does.
bool C3DLine::LoadV100_single(CStreamBaseI&, float version, CString) {
    if (version < 0) return false;
    edges.clear();
    ipts.clear();
    ifs.clear();
    return true;
}

// Writes the form that Load reads: no separators, and points as whole values. The normal,
// sourceType, symLine and baryCenterCoors are not part of it, so Load leaves those fields as they
// are.
bool C3DLine::Save(CStreamBaseO& os) const {
    os << "SEPT" << 2 << cpt[0] << cpt[1];
    os << "STFS" << 2 << cf[0] << cf[1];
    // Two zero points follow the count in this form, and Load reads past both. Leaving them out
    // would shift everything after them.
    os << "BYTR" << 2 << Pnt3(0, 0, 0) << Pnt3(0, 0, 0);
    os << "EDGE" << int(edges.size());
    for (int e : edges) os << e;
    os << "INPT" << int(ipts.size());
    for (const Pnt3& p : ipts) os << p;
    os << "RATO" << 0;
    os << "FSID" << int(ifs.size());
    for (int f : ifs) os << f;
    os << "CLTY" << type << "CLID" << id << "CLLY" << layer;
    os << "INTP" << interp.size();
    for (const Pnt3& p : interp) os << p;
    os << "ICID" << interClineIds.size();
    for (int v : interClineIds) os << v;
    os << "IPID" << interpInFIds.size();
    for (int f : interpInFIds) os << f;
    os << "LPID" << lpid << "FATH" << fatherId;
    os << "CTUW" << 2 << cptBary[0] << cptBary[1];
    os << "IPUV" << iptBary.size();
    for (const Pnt3& p : iptBary) os << p;
    os << "CEND";
    return true;
}

// Counterpart of Save, and true in every case that returns. Records may come in another order, and
// the loop ends at "CEND" or when the stream runs out.
bool C3DLine::Load(CStreamBaseI& is) {
    edges.clear();
    ipts.clear();
    ifs.clear();
    TagReader r(is, false);
    auto points = [&](cvector<Pnt3>& out, std::uint32_t n) {
        out.resize(n);
        for (std::uint32_t i = 0; i < n; ++i) r.value(out[i]);
    };
    for (;;) {
        if (!r.next("CEND")) break;
        // Both records hold a count and points, so they share one branch and differ only in the
        // array they fill. Points past the second are read and dropped.
        if (r.is("SEPT") || r.is("CTUW")) {
            Pnt3* two = r.is("SEPT") ? cpt : cptBary;
            std::uint32_t c = r.count<int>(24);
            for (std::uint32_t i = 0; i < c; ++i) {
                Pnt3 p;
                r.value(p);
                if (i < 2) two[i] = p;
            }
        } else if (r.is("STFS")) {
            std::uint32_t c = r.count<int>(4);
            for (std::uint32_t i = 0; i < c; ++i) {
                int f = CheckedId(r, r.value<int>());
                if (i < 2) cf[i] = f;
            }
        } else if (r.is("BYTR")) {
            // Matches the count and two points that Save writes; the values are not kept.
            r.value<int>();
            Pnt3 dropped;
            r.value(dropped);
            r.value(dropped);
        } else if (r.is("RATO")) {
            r.value<int>();
        } else if (r.is("EDGE")) {
            ReadIds<int>(r, edges, true);
        } else if (r.is("INPT")) {
            points(ipts, r.count<int>(24));
        } else if (r.is("FSID")) {
            ReadIds<int>(r, ifs, true);
        } else if (r.is("CLTY")) {
            r.value(type);
        } else if (r.is("CLID")) {
            r.value(id);
        } else if (r.is("CLLY")) {
            r.value(layer);
        } else if (r.is("INTP")) {
            points(interp, r.count<unsigned>(24));
        } else if (r.is("ICID")) {
            ReadIds<unsigned>(r, interClineIds, false);
        } else if (r.is("IPID")) {
            ReadIds<unsigned>(r, interpInFIds, true);
        } else if (r.is("LPID")) {
            r.value(lpid);
        } else if (r.is("FATH")) {
            r.value(fatherId);
        } else if (r.is("IPUV")) {
            points(iptBary, r.count<unsigned>(24));
        } else if (r.is("CEND")) {
            // Leaves the loop rather than the method, so that the layer is still adjusted below.
            break;
        }
    }
    // A stored layer of -1 becomes layer 0, also when the stream ended early. LoadWY keeps the -1.
    if (layer == -1) layer = 0;
    return true;
}

}  // namespace qorb
