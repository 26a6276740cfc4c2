// The two shop lists of the pattern dialogs, read from bytes of any content. A material list that reads
// must hold no white space in its fields and must read back the same after our writer wrote it; no
// piece name may keep a line end.
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/TextEncoding.h"
#include "ui/frame/DataLists.h"

static void Seeds(corvane::fuzz::Seeds& out) {
    CMaterialList list;
    const char* rows[][3] = {{"棉布", "2.50", "1.00"}, {"毛绒_短", "5", "3.25"}, {"Fleece", "0.00", "20.00"},
                             {"丝绸", "", ""}};
    for (const auto& r : rows) {
        list.names.emplace_back(r[0]);
        list.yValues.emplace_back(r[1]);
        list.xValues.emplace_back(r[2]);
    }
    out.add("materials", FormatMaterialList(list));
    list.names.emplace_back(MaterialNameForList(CString(std::string(300, 'w') + " long")));
    list.yValues.emplace_back(std::string(60, '1'));
    list.xValues.emplace_back("2");
    out.add("materials-long", FormatMaterialList(list));
    out.add("empty", "");
    std::string names;
    for (const char* n : {"头部左片", "身体 右片", "", "ear"}) names += platform::ToGB18030(n) + "\r\n";
    out.add("names", names);
    out.add("names-lf", "a\nb c\n\xC4\xBF\n");
}
CORVANE_FUZZ_SEEDS(Seeds)

static bool Clean(const CString& s, bool field) {
    for (char c : s.str())
        if (c == '\r' || c == '\n' || (field && (c == ' ' || c == '\t' || c == '\v' || c == '\f'))) return false;
    return true;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const CString& n : ParsePieceNameList(bytes))
        if (!Clean(n, false)) __builtin_trap();

    const CMaterialList list = ParseMaterialList(bytes);
    if (list.yValues.size() != list.Size() || list.xValues.size() != list.Size()) __builtin_trap();
    for (std::size_t i = 0; i < list.Size(); ++i)
        if (list.names[i].IsEmpty() || !Clean(list.names[i], true) || !Clean(list.yValues[i], true) ||
            !Clean(list.xValues[i], true))
            __builtin_trap();
    static const std::string path = corvane::fuzz::WriteScratch("matlist.txt", "", 0);
    if (!WriteMaterialList(path, list)) __builtin_trap();
    CMaterialList back;
    if (!ReadMaterialList(path, back)) __builtin_trap();
    if (back.names != list.names || back.yValues != list.yValues || back.xValues != list.xValues) __builtin_trap();
    return 0;
}
