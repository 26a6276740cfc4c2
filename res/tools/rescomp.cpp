#include "platform/Resources.h"
// Resource compiler: checks a resource script (and the files it names) and writes a C++ source that
// embeds both and registers them under the library's name when the library loads; or checks a
// language file and copies it where the program looks for it.
//   corvane_rescomp <module> <output.cpp> <script.rc>
//   corvane_rescomp --language <output.res> <language.res>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

namespace {

std::optional<std::vector<std::uint8_t>> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(std::ostream& out, const std::string& name, const std::vector<std::uint8_t>& bytes) {
    out << "alignas(4) const unsigned char " << name << "[] = {";
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i % 24 == 0) out << "\n    ";
        out << unsigned(bytes[i]) << ",";
    }
    if (bytes.empty()) out << "0";
    out << "\n};\n";
}

std::string CQuote(const std::string& s) {
    std::string r = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') r += '\\';
        r += c;
    }
    return r + "\"";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: corvane_rescomp <module> <output.cpp> <script.rc>\n"
                     "       corvane_rescomp --language <output.res> <language.res>\n";
        return 2;
    }
    const std::string module = argv[1], output = argv[2], script = argv[3];
    auto text = ReadFile(script);
    if (!text) {
        std::cerr << script << ": cannot read\n";
        return 1;
    }
    const auto slash = script.find_last_of('/');
    const std::string dir = slash == std::string::npos ? std::string() : script.substr(0, slash + 1);
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
    platform::ResFileLoader loader = [&](const std::string& name) -> std::optional<std::vector<std::uint8_t>> {
        if (name.empty() || name[0] == '/' || name.find("..") != std::string::npos) return std::nullopt;
        auto bytes = ReadFile(dir + name);
        if (bytes) files.emplace_back(name, *bytes);
        return bytes;
    };
    try {
        platform::ResourceSet::Parse(std::string(text->begin(), text->end()), script, loader);
    } catch (const platform::ResourceError& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    if (module == "--language") {
        // Language files name no files of their own: they hold texts.
        if (!files.empty()) {
            std::cerr << script << ": a language file holds texts, not " << files.front().first << "\n";
            return 1;
        }
        std::ofstream o(output, std::ios::binary);
        o.write(reinterpret_cast<const char*>(text->data()), std::streamsize(text->size()));
        return o ? 0 : 1;
    }

    std::ostringstream out;
    out << "// Written by corvane_rescomp from " << script << "; do not edit.\n"
        << "#include \"platform/Resources.h\"\n\nnamespace {\n\n";
    WriteBytes(out, "kScript", *text);
    for (size_t i = 0; i < files.size(); ++i) WriteBytes(out, "kFile" + std::to_string(i), files[i].second);
    if (!files.empty()) {
        out << "const platform::EmbeddedResFile kFiles[] = {\n";
        for (size_t i = 0; i < files.size(); ++i)
            out << "    {" << CQuote(files[i].first) << ", kFile" << i << ", " << files[i].second.size() << "},\n";
        out << "};\n";
    }
    out << "\nstruct Registration {\n    Registration() {\n"
        << "        platform::RegisterEmbeddedResources(" << CQuote(module) << ", reinterpret_cast<const char*>(kScript), "
        << text->size() << ", " << (files.empty() ? "nullptr" : "kFiles") << ", " << files.size() << ");\n"
        << "    }\n} registration;\n\n} // namespace\n";

    // Rewrite only on change, so that unchanged resources do not rebuild the library.
    const std::string result = out.str();
    if (auto old = ReadFile(output); old && std::string(old->begin(), old->end()) == result) return 0;
    std::ofstream o(output, std::ios::binary);
    o << result;
    return o ? 0 : 1;
}
