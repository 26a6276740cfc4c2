// The sample design written through the document, as the program saves a design.
#include "model/ZModel.h"
#include "samples/BearToy.h"
#include "sys/SysManager.h"
#include "ui/doc/CWyDoc.h"

#include <stdexcept>

namespace bear {

std::string SaveDesign(std::unique_ptr<qorb::ZModel> model, const std::string& path) {
    CSysManager* sys = CSysManager::GetInstance();
    CWyDoc doc;  // registers itself with the manager
    sys->asciiFlag = 0;
    sys->toyName = CString("小熊");
    sys->toySize = CString("19 cm");
    doc.State().AdoptModel(std::move(model));
    const bool saved = doc.SaveDesignAs(CString(path));
    sys->ClearCurFile();  // the design is not kept open
    sys->toyName = CString();
    sys->toySize = CString();
    return saved ? std::string() : "the document could not save " + path;
}

std::string WriteSample(const std::string& path) {
    try {
        return SaveDesign(MakeModel(BuildToy()), path);
    } catch (const std::exception& e) {
        return e.what();
    }
}

}  // namespace bear
