/*
 * Writes and reads the cut-line template as a fixed sequence of markers, counts and values, so
 * every reader must take exactly what its writer put out, in the same order. The template writes
 * its three record lists and then its header values; extension records in turn hold nested
 * records, one kind of which wraps a line record. Short reads and stream errors travel as
 * IOException to the Guarded wrapper around each body, which turns them into false. Counts are
 * checked against the smallest size of an element before a list is sized.
 */
#include "core/pattern/CGxTemplate.h"

#include <cstring>

#include "qorb/DiskText.h"
#include "qorb/Stream.h"
#include "qorb/TaggedRecord.h"

namespace qorb {

namespace {

// Smallest binary sizes of the records, to bound the counts read before anything is allocated.
constexpr std::uint64_t kLineBytes = 96;
// The sum of an empty record: three markers (12), the list count (4) and three 32-bit values (12)
// give 28. A field added to a record must be added to its size here.
constexpr std::uint64_t kSplineBytes = 28;
constexpr std::uint64_t kGlBytes = 92;
constexpr std::uint64_t kRlBytes = 124;
constexpr std::uint64_t kExBytes = 93;

// Throwing instead of returning a flag lets the readers chain their steps without a test after
// each marker.
void Marker(CStreamBaseI& is, char m[4]) {
    if (is.read(m, 4) != 4) throw IOException("cut-line template cut short");
}

void Skip(CStreamBaseI& is) {
    char m[4];
    Marker(is, m);
}

// Only the fourth letter is looked at, so "PLED" and "SPED" both pass.
bool EndMarker(CStreamBaseI& is) {
    char m[4];
    Marker(is, m);
    return m[3] == 'D';
}

// The four bytes are consumed even when they do not match, so a caller cannot try another name at
// the same place.
bool Expect(CStreamBaseI& is, const char* name) {
    char m[4];
    Marker(is, m);
    return std::memcmp(m, name, 4) == 0;
}

std::uint32_t Count(CStreamBaseI& is, std::uint64_t binaryBytes, const char* what) {
    int n = 0;
    is >> n;
    // In text mode a value may take as little as one byte, so 1 is the bound there. In binary
    // mode, 280 bytes left could hold at most 10 spline records of 28 bytes.
    return CheckCount(is, n, is.ascii() ? 1 : binaryBytes, what);
}

template <class T>
void ReadList(CStreamBaseI& is, cvector<T>& list, std::uint64_t binaryBytes) {
    const std::uint32_t n = Count(is, binaryBytes, "template list");
    list.resize(n);
    for (T& v : list) is >> v;
}

template <class T>
void WriteList(CStreamBaseO& os, const cvector<T>& list) {
    // The count goes out as an int because Count reads an int back.
    os << int(list.size());
    for (const T& v : list) os << v;
}

// Runs a reader or writer body; a stream exception turns into false.
template <class F>
bool Guarded(F&& body) {
    // Only IOException is caught; other exceptions, such as a failed allocation, pass through to
    // the caller.
    try {
        return body();
    } catch (const IOException&) {
        return false;
    }
}

// The records of a list, each preceded by the list's count; the records' results are passed on
// through ok.
template <class T>
void ReadRecords(CStreamBaseI& is, cvector<T>& list, std::uint64_t binaryBytes, bool& ok) {
    // A record that returns false does not end the loop; the next one is read from where the
    // stream then stands.
    const std::uint32_t n = Count(is, binaryBytes, "template records");
    list.resize(n);
    for (T& r : list)
        if (!r.Load(is)) ok = false;
}

}  // namespace

// ---- records ----

bool CPtnLineInfo::Save(CStreamBaseO& os) const {
    // The six lists have no names in the stream, only their order, so a change here needs the same
    // change in Load.
    return Guarded([&] {
        os << "PLBG";
        WriteList(os, m_StartLinks);
        WriteList(os, m_EndLinks);
        os << "PL01";
        WriteList(os, m_OtherIds);
        WriteList(os, m_Points);
        WriteList(os, m_Barys);
        WriteList(os, m_FaceIds);
        os << "PL02" << m_Normal << m_Type << m_OttyValue << m_Id << m_FatherId << m_Layer << m_Flags;
        os << "PL03" << m_Extra;
        os << "PLED";
        return true;
    });
}

bool CPtnLineInfo::Load(CStreamBaseI& is) {
    return Guarded([&] {
        // The markers inside the record are skipped without a comparison; only the end marker
        // decides the result.
        Skip(is);
        ReadList(is, m_StartLinks, 4);
        ReadList(is, m_EndLinks, 4);
        Skip(is);
        ReadList(is, m_OtherIds, 4);
        ReadList(is, m_Points, 24);
        ReadList(is, m_Barys, 24);
        ReadList(is, m_FaceIds, 4);
        Skip(is);
        is >> m_Normal >> m_Type >> m_OttyValue >> m_Id >> m_FatherId >> m_Layer;
        is >> m_Flags;
        Skip(is);
        is >> m_Extra;
        return EndMarker(is);
    });
}

bool CGxSpRecord::Save(CStreamBaseO& os) const {
    return Guarded([&] {
        os << "SPBG";
        WriteList(os, m_LineIds);
        os << m_Mode << m_Flags << "SP01" << m_Extra << "SPED";
        return true;
    });
}

bool CGxSpRecord::Load(CStreamBaseI& is) {
    return Guarded([&] {
        Skip(is);
        ReadList(is, m_LineIds, 4);
        is >> m_Mode;
        is >> m_Flags;
        Skip(is);
        is >> m_Extra;
        return EndMarker(is);
    });
}

bool CGxGlRecord::Save(CStreamBaseO& os) const {
    return Guarded([&] {
        os << "GLBG";
        WriteList(os, m_Points1);
        WriteList(os, m_Points2);
        WriteList(os, m_Ints);
        os << m_Point << "GL01" << m_A << m_B << m_C << m_D << m_E << m_X << m_Y;
        os << "GL02" << m_Value << "GLED";
        return true;
    });
}

bool CGxGlRecord::Load(CStreamBaseI& is) {
    return Guarded([&] {
        Skip(is);
        ReadList(is, m_Points1, 24);
        ReadList(is, m_Points2, 24);
        ReadList(is, m_Ints, 4);
        is >> m_Point;
        Skip(is);
        is >> m_A >> m_B >> m_C >> m_D >> m_E >> m_X >> m_Y;
        Skip(is);
        is >> m_Value;
        return EndMarker(is);
    });
}

bool CGxRlRecord::Save(CStreamBaseO& os) const {
    return Guarded([&] {
        os << "RLBG";
        // Line::Save catches its own stream errors, so its result has to be passed on here.
        if (!m_Line.Save(os)) return false;
        os << "RL01" << m_Ints[0] << m_Ints[1] << m_Ints[2] << m_Ints[3] << "RLED";
        return true;
    });
}

bool CGxRlRecord::Load(CStreamBaseI& is) {
    return Guarded([&] {
        Skip(is);
        // The line's result is kept until the end, so the rest of the record is still read and the
        // stream moves past its end marker.
        const bool line = m_Line.Load(is);
        Skip(is);
        is >> m_Ints[0] >> m_Ints[1] >> m_Ints[2] >> m_Ints[3];
        // EndMarker stands first so that its four bytes are consumed even when line is false.
        return EndMarker(is) && line;
    });
}

bool CGxExRecord::Save(CStreamBaseO& os) const {
    return Guarded([&] {
        const std::string name(m_Name.GetString(), std::size_t(m_Name.GetLength()));
        // The length is counted in bytes as stored on disk, which may differ from the length of
        // the name in memory, since Load uses it to know how many bytes to read.
        os << "EXBG" << int(DiskLength(name));
        WriteDiskBytes(os, name);
        os << m_Point1 << m_Point2 << m_Value << m_Flag << m_Int;
        os << "EX01" << int(m_GlRecords.size());
        for (const CGxGlRecord& r : m_GlRecords)
            if (!r.Save(os)) return false;
        os << int(m_RlRecords.size());
        for (const CGxRlRecord& r : m_RlRecords)
            if (!r.Save(os)) return false;
        os << "EX02" << m_Extra << "EXED";
        return true;
    });
}

bool CGxExRecord::Load(CStreamBaseI& is) {
    return Guarded([&] {
        Skip(is);
        int n = 0;
        is >> n;
        // The count is checked before it is cast to an unsigned type for the read below.
        CheckCount(is, n, 1, "extension name");
        m_Name = CString(ReadDiskBytes(is, std::uint64_t(n)).str());
        is >> m_Point1 >> m_Point2 >> m_Value >> m_Flag >> m_Int;
        Skip(is);
        std::uint32_t k = Count(is, kGlBytes, "template records");
        m_GlRecords.resize(k);
        // Unlike the template's own lists, a failed nested record ends the extension at once,
        // leaving the later ones unread.
        for (CGxGlRecord& r : m_GlRecords)
            if (!r.Load(is)) return false;
        k = Count(is, kRlBytes, "template records");
        m_RlRecords.resize(k);
        for (CGxRlRecord& r : m_RlRecords)
            if (!r.Load(is)) return false;
        Skip(is);
        is >> m_Extra;
        return EndMarker(is);
    });
}

// ---- the template ----

void CGxTemplate::ClearMessage() {
    m_Lines.clear();
    m_Splines.clear();
    m_Extensions.clear();
}

void CGxTemplate::ResetMessage() {
    m_Lines.resize(0);
    m_Splines.resize(0);
    m_Extensions.resize(0);
}

bool CGxTemplate::SaveGxTpMessage(CStreamBaseO& os) const {
    return Guarded([&] {
        os << "MZPT" << 0.001f;
        os << "VRTN" << int(m_Lines.size());
        // The records' results are not collected here; the state of the stream at the end decides
        // what is returned.
        for (const CPtnLineInfo& r : m_Lines) r.Save(os);
        os << int(m_Splines.size());
        for (const CGxSpRecord& r : m_Splines) r.Save(os);
        os << int(m_Extensions.size());
        for (const CGxExRecord& r : m_Extensions) r.Save(os);
        os << "MN01" << m_Header1 << m_Header2 << m_Header3 << m_Header4 << m_Header5 << m_HeaderFlag;
        os << "MN02" << m_Header6;
        os << "TPMN";
        return !os.fail();
    });
}

// version is set before the first comparison, so it can hold a new value even when the result is
// false.
bool CGxTemplate::LoadGxTpMessage(CStreamBaseI& is, float& version) {
    return Guarded([&] {
        Skip(is);
        is >> version;
        if (!Expect(is, "VRTN")) return false;
        // The records' own results do not stop the template: a damaged record is kept as read.
        bool records = true;
        ReadRecords(is, m_Lines, kLineBytes, records);
        ReadRecords(is, m_Splines, kSplineBytes, records);
        ReadRecords(is, m_Extensions, kExBytes, records);
        // These compared markers show whether the lists before them ended at the right place,
        // since the records inside are only loosely checked.
        if (!Expect(is, "MN01")) return false;
        is >> m_Header1;
        is >> m_Header2;
        is >> m_Header3 >> m_Header4 >> m_Header5 >> m_HeaderFlag;
        if (!Expect(is, "MN02")) return false;
        is >> m_Header6;
        return Expect(is, "TPMN");
    });
}

}  // namespace qorb
