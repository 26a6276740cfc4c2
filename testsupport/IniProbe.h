#pragma once
// Python's configparser as an outside reader of the INI files the program writes.
#include <cstdio>
#include <map>
#include <string>

namespace corvane::testing {

// section/key -> value as configparser reads the file (keys kept in their case, no interpolation).
inline std::map<std::string, std::string> ParseIni(const std::string& path) {
    const std::string script =
        "import configparser,sys\n"
        "c=configparser.RawConfigParser(strict=False)\n"
        "c.optionxform=str\n"
        "c.read(sys.argv[1],encoding='gb18030')\n"
        "for s in c.sections():\n"
        "  for k,v in c.items(s): print(s+'/'+k+'='+v)\n";
    const std::string cmd = "/usr/bin/python3 -c \"" + script + "\" '" + path + "'";
    std::map<std::string, std::string> r;
    FILE* f = popen(cmd.c_str(), "r");
    if (!f) return r;
    char buf[1024];
    while (fgets(buf, sizeof buf, f)) {
        std::string line(buf);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        const size_t eq = line.find('=');
        if (eq != std::string::npos) r[line.substr(0, eq)] = line.substr(eq + 1);
    }
    pclose(f);
    return r;
}

} // namespace corvane::testing
