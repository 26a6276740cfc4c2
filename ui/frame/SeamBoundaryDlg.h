#pragma once
// The one width of the seam allowances made around the selected pieces ("生成缝合边界"), modal. The
// width is in the display unit; the number format and the limit are shared with the seam dialog of
// one line.
#include <vector>

#include "platform/CString.h"
#include "platform/ui/Dialog.h"
#include "sys/ui/SuperEdit.h"

class CWyDoc;

class CSeamBoundaryDlg : public CDialog {
public:
    enum { IDD = 184 };

    explicit CSeamBoundaryDlg(CWnd* pParent = nullptr) : CDialog(IDD, pParent) {}

    // "%.1f" .. "%.4f" for precision 1 to 4, empty for any other.
    static CString NumberFormat(int precision);
    static CString Format(int precision, double v);
    // 100 millimetres in the unit named: "mm" 100, "cm" 10, "inch" 3.937, any other name 0.
    static double WidthLimit(const CString& unitName);
    // "请输入介于<0>和<limit>之间的数值" in the number format.
    static CString RangeMessage(int precision, double limit);

    // The edit takes the precision as its number of decimals.
    void UpdatePrecision();
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

    // The seam-allowance command on the document's pieces: asks for the width (starting from the
    // document's), keeps it as the document's and makes the allowance of each piece listed. A piece
    // whose allowance cannot be made says so and keeps what it had. IDOK or IDCANCEL.
    static INT_PTR RunForPieces(CWyDoc& doc, const std::vector<int>& pieces);

    double m_dWidth = 0;
    CString m_strUnit;
    int m_nPrecision = 2;
    CSuperEdit m_WidthEdit;

};
