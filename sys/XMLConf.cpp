#include "sys/XMLConf.h"

#include "platform/Paths.h"
#include "platform/TextEncoding.h"
#include "sys/ReplaceFile.h"

#include <pugixml.hpp>

#include <charconv>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <utility>

struct CXMLConf::Document {
    pugi::xml_document xml;
};

namespace {

enum EntryType { kEnd = -1, kSection, kSubsection, kSubsubsection, kItem, kString, kNumber, kBool };

const char* ElementName(int type) {
    switch (type) {
    case kString: return "string";
    case kNumber: return "number";
    case kBool: return "bool";
    default: return nullptr;
    }
}

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// A whole decimal integer, or 0.
long ReadInteger(const char* text) {
    std::string_view s = TrimBlanks(text);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    long v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && end == s.data() + s.size() && !s.empty() ? v : 0;
}

// An element's id as the original read it: the leading integer, 0 when there is none.
long ReadId(const pugi::xml_node& n) {
    std::string_view s = TrimBlanks(n.attribute("id").value());
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    long v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    (void)end;
    return ec == std::errc() ? v : 0;
}

float ReadFloat(const char* text) {
    std::string_view s = TrimBlanks(text);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    float v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && end == s.data() + s.size() && !s.empty() ? v : 0.0f;
}

// The "%f" form, whatever the program's locale.
std::string FixedSix(float value) {
    char buf[512];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, double(value), std::chars_format::fixed, 6);
    return ec == std::errc() ? std::string(buf, end) : std::string("0.000000");
}

// Text that an XML 1.0 attribute holds and gives back unchanged.
bool XmlSafe(std::string_view s) {
    if (!platform::IsValidUtf8(s)) return false;
    for (unsigned char c : s)
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
    return true;
}

// Depth first, in document order, below the root: the first element of that name and id.
pugi::xml_node FindPosByID(const pugi::xml_document& doc, int id, const char* name) {
    if (!name) return {};
    pugi::xml_node root = doc.document_element();
    for (pugi::xml_node n = root.first_child(); n;) {
        if (n.type() == pugi::node_element && std::strcmp(n.name(), name) == 0 && ReadId(n) == id) return n;
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n && n != root && !n.next_sibling()) n = n.parent();
        if (!n || n == root) break;
        n = n.next_sibling();
    }
    return {};
}

// Elements below node (the text and other nodes under an element count through it), walked without
// recursion: a file may nest as deep as it is long.
std::size_t CountElements(const pugi::xml_node& node) {
    std::size_t n = 0;
    pugi::xml_node c = node.first_child();
    while (c) {
        bool element = c.type() == pugi::node_element;
        if (element) ++n;
        if (element && c.first_child()) {
            c = c.first_child();
            continue;
        }
        while (c && !c.next_sibling() && c != node) c = c.parent();
        if (!c || c == node) break;
        c = c.next_sibling();
    }
    return n;
}

void SetText(pugi::xml_node n, const char* attr, const char* value) {
    pugi::xml_attribute a = n.attribute(attr);
    if (!a) a = n.append_attribute(attr);
    a.set_value(value ? value : "");
}

void SetInt(pugi::xml_node n, const char* attr, long long value) {
    pugi::xml_attribute a = n.attribute(attr);
    if (!a) a = n.append_attribute(attr);
    a.set_value(value);
}

} // namespace

CXMLConf::CXMLConf(const char* fileName)
    : filePath(platform::PathJoin(platform::ConfigDir(), fileName ? fileName : "")),
      document(std::make_unique<Document>()) {}

CXMLConf::CXMLConf(const CXMLConf& other)
    : filePath(other.filePath), document(std::make_unique<Document>()), initialized(other.initialized) {
    document->xml.reset(other.document->xml);
}

CXMLConf& CXMLConf::operator=(const CXMLConf& other) {
    if (this != &other) {
        filePath = other.filePath;
        document->xml.reset(other.document->xml);
        initialized = other.initialized;
    }
    return *this;
}

CXMLConf::~CXMLConf() {
    Flush();
}

void CXMLConf::SetFileName(const CString& path) {
    filePath = path;
}

void CXMLConf::MakeConfList(const CFGDEF* table) {
    Initialize(table);
    LoadFile();
}

void CXMLConf::Initialize(const CFGDEF* table) {
    initialized = 1;
    pugi::xml_document& doc = document->xml;
    doc.reset();
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    pugi::xml_node root = doc.append_child("Settings");

    // Where the next entries go. A table that skips a level (a subsubsection right after a section,
    // values before the first section) puts them into the nearest level above, so the document keeps
    // its one root.
    pugi::xml_node section, subsection, container = root, item;
    int membersLeft = 0;
    for (const CFGDEF* e = table; e && e->type != kEnd; ++e) {
        switch (e->type) {
        case kSection:
        case kSubsection:
        case kSubsubsection: {
            pugi::xml_node parent = root;
            const char* name = "Section";
            if (e->type == kSubsection) {
                parent = section ? section : root;
                name = "Subsection";
            } else if (e->type == kSubsubsection) {
                parent = subsection ? subsection : (section ? section : root);
                name = "Subsubsection";
            }
            pugi::xml_node n = parent.append_child(name);
            SetInt(n, "id", e->id);
            SetText(n, "name", e->text);
            if (e->type == kSection) { section = n; subsection = {}; }
            if (e->type == kSubsection) subsection = n;
            container = n;
            item = {};
            membersLeft = 0;
            break;
        }
        case kItem: {
            pugi::xml_node n = container.append_child("Item");
            SetInt(n, "id", e->id);
            SetInt(n, "members", e->minOrCount);
            SetText(n, "name", e->text);
            // An empty group holds nothing; the values after it go beside it.
            item = e->minOrCount > 0 ? n : pugi::xml_node();
            membersLeft = e->minOrCount;
            break;
        }
        case kString:
        case kNumber:
        case kBool: {
            pugi::xml_node n = (item ? item : container).append_child(ElementName(e->type));
            SetInt(n, "id", e->id);
            if (e->type == kString) {
                SetText(n, "value", e->text);
            } else if (e->type == kNumber) {
                SetInt(n, "MinValue", e->minOrCount);
                SetInt(n, "MaxValue", e->maxValue);
                SetInt(n, "value", e->defValue);
            } else {
                SetInt(n, "value", e->defValue);
            }
            if (item && --membersLeft == 0) item = {};
            break;
        }
        default:
            break;
        }
    }
}

int CXMLConf::LoadFile() {
    std::string bytes;
    bool missing = false;
    if (!hemrin::ReadFileContents(filePath.str(), bytes, missing)) return 0;
    // A file written by the old program holds its texts in GBK.
    if (!platform::IsValidUtf8(bytes)) {
        std::string utf8;
        if (!platform::GB18030ToUtf8(bytes, utf8)) return 0;
        bytes = std::move(utf8);
    }
    pugi::xml_document file;
    if (!file.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_utf8)) return 0;
    pugi::xml_document& doc = document->xml;
    if (CountElements(file) != CountElements(doc)) return 0;

    // The first element of each name and id, as the depth-first search would find it.
    std::map<std::pair<std::string, long>, pugi::xml_node> index;
    struct Indexer : pugi::xml_tree_walker {
        std::map<std::pair<std::string, long>, pugi::xml_node>* out;
        bool for_each(pugi::xml_node& n) override {
            if (n.type() == pugi::node_element) out->try_emplace({n.name(), ReadId(n)}, n);
            return true;
        }
    } indexer;
    indexer.out = &index;
    file.document_element().traverse(indexer);

    struct Taker : pugi::xml_tree_walker {
        std::map<std::pair<std::string, long>, pugi::xml_node>* index;
        bool for_each(pugi::xml_node& n) override {
            if (n.type() != pugi::node_element) return true;
            auto it = index->find({n.name(), ReadId(n)});
            if (it == index->end()) return true;
            const pugi::xml_node& from = it->second;
            std::string_view name = n.name();
            if (name == "string") {
                if (pugi::xml_attribute v = from.attribute("value")) SetText(n, "value", v.value());
            } else if (name == "bool") {
                if (pugi::xml_attribute v = from.attribute("value")) SetInt(n, "value", ReadInteger(v.value()));
            } else if (name == "number") {
                for (const char* attr : {"MinValue", "MaxValue", "value"})
                    if (pugi::xml_attribute v = from.attribute(attr)) SetInt(n, attr, ReadInteger(v.value()));
            }
            return true;
        }
    } taker;
    taker.index = &index;
    doc.document_element().traverse(taker);
    return 0;
}

int CXMLConf::GetBool(int id) {
    pugi::xml_node n = FindPosByID(document->xml, id, "bool");
    return n ? int(ReadInteger(n.attribute("value").value())) : 0;
}

long CXMLConf::GetNum(int id) {
    pugi::xml_node n = FindPosByID(document->xml, id, "number");
    return n ? ReadInteger(n.attribute("value").value()) : 0;
}

CString CXMLConf::GetString(int id) {
    pugi::xml_node n = FindPosByID(document->xml, id, "string");
    return n ? CString(n.attribute("value").value()) : CString();
}

float CXMLConf::GetFloatNum(int id) {
    pugi::xml_node n = FindPosByID(document->xml, id, "string");
    return n ? ReadFloat(n.attribute("value").value()) : 0.0f;
}

int CXMLConf::SetBool(int id, int value) {
    pugi::xml_node n = FindPosByID(document->xml, id, "bool");
    if (!n) return 0;
    SetInt(n, "value", value);
    return 1;
}

int CXMLConf::SetNum(int id, long value) {
    pugi::xml_node n = FindPosByID(document->xml, id, "number");
    if (!n) return 0;
    SetInt(n, "value", value);
    return 1;
}

int CXMLConf::SetString(int id, const CString& value) {
    pugi::xml_node n = FindPosByID(document->xml, id, "string");
    if (!n || !XmlSafe(value.view())) return 0;
    SetText(n, "value", value.GetString());
    return 1;
}

int CXMLConf::SetFloatNum(int id, float value) {
    pugi::xml_node n = FindPosByID(document->xml, id, "string");
    if (!n) return 0;
    SetText(n, "value", FixedSix(value).c_str());
    return 1;
}

bool CXMLConf::Flush() {
    if (!initialized) return false;
    std::ostringstream out;
    document->xml.save(out, "\t", pugi::format_indent, pugi::encoding_utf8);
    // Line breaks inside values are written as character references, so every raw one is ours.
    std::string text = out.str(), crlf;
    crlf.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    return hemrin::ReplaceFileContents(filePath.str(), crlf);
}
