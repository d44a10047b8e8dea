#pragma once
// A file's ACL as getfacl and setfacl (of the acl package, tools nobody here wrote) list and set
// it, for the checks that a rewritten file keeps the ACL a shared log was given.
#include <cstdio>
#include <cstdlib>
#include <string>

namespace korval::test {

inline bool AclToolsInstalled()
{
    return std::system("getfacl --version >/dev/null 2>&1") == 0 && std::system("setfacl --version >/dev/null 2>&1") == 0;
}

// The ACL as getfacl lists it: numeric ids, no header.
inline std::string AclOf(const std::string& path)
{
    std::string out;
    if (FILE* p = ::popen(("getfacl -c -n --absolute-names '" + path + "' 2>/dev/null").c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p))
            out += buf;
        ::pclose(p);
    }
    return out;
}

// setfacl with its arguments on the file; false when it failed (a file system that keeps no ACL).
inline bool SetAcl(const std::string& args, const std::string& path)
{
    return std::system(("setfacl " + args + " '" + path + "' 2>/dev/null").c_str()) == 0;
}

} // namespace korval::test
