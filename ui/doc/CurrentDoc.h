#pragma once
// The library's current document: the document of the design window that is active. A frame sets it
// when it makes its panes and whenever it is activated; a document that goes clears it.
class CWyDoc;

// Null while none is set or the system manager's document-destroyed flag is set.
CWyDoc* GetCurrentDoc();
void SetCurrentDoc(CWyDoc* doc);
// Clears it only when it names doc.
void ForgetCurrentDoc(CWyDoc* doc);
