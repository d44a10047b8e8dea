#pragma once
// The label editor ("Label Editor": the layout used for printing, the two custom layouts with
// their units, the label fonts and options, a preview of sample labels) and the label print
// dialog ("Print QSL labels": what is printed, the re-routing of QSOs to countries without a
// bureau, the skipped positions of the first sheet).
#include <QDialog>

#include <functional>
#include <memory>
#include <string>

#include "exchange/label_layout.h"
#include "exchange/label_print.h"
#include "base/colors.h"
#include "logbook/config_record.h"

class QCheckBox;
class QFont;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace korval {

class TLabelEditor : public QDialog {
    Q_OBJECT
public:
    // Edits a working copy of the label settings and the two custom layouts of the
    // configuration record; OK (SaveAll) writes into the record what the operator changed, and
    // nothing else. Until then the record, and the settings file written from it, are as they
    // were; Cancel leaves them so.
    explicit TLabelEditor(TConfigRecord& config, QWidget* parent = nullptr);

    QComboBox *CBW, *F_Units;
    QDoubleSpinBox *F_LabelWidth, *F_LabelHeight, *F_SpacingWidth, *F_SpacingHeight, *F_SpacingLeft, *F_SpacingTop,
        *F_PageWidth, *F_PageHeight, *F_RightShift, *F_DownShift;
    QSpinBox *F_NumAcross, *F_NumDown, *F_LabMaxQSOs;
    QLineEdit *F_PaperName, *F_LabHeaderFontName, *F_LabBodyFontName;
    QLabel *PageWidthLabel, *PageHeightLabel;
    QCheckBox *F_Portrait, *F_LabUseLines, *F_Commercial, *F_LabCallRightAlgn;
    QPushButton *BtnCopy, *BtnPreview, *BtnOK, *BtnCancel;

    const TLabelLayoutList& Layouts() const { return list_; }
    int Shown() const { return shown_; }
    void ShowLayout(int index);
    void StoreLayout(int index);
    void SelectLayout(int index);
    void UnitsChanged();
    void BtnCopyClick();
    // What OK does: the edits into the configuration record.
    void SaveAll();
    // The label settings as the editor shows them (the record's, with the editor's values).
    TLabelSettings ShownSettings() const;
    // The sample labels of the shown layout and settings; the record is not touched.
    void BtnPreviewClick();
    // Stands in for the font dialog (tests): the font and its colour in, the choice out; false
    // cancels.
    std::function<bool(QFont& font, TColor& colour)> AskFont;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void chooseFont(bool callFont);
    void updatePaperFields();

    TConfigRecord& config_;
    TLabelLayoutList list_;
    // The custom layouts and the settings as the editor showed them at first: what differs from
    // them is the operator's.
    TLabelLayout loadedCustom_[2];
    TLabelSettings loaded_;
    // The fonts as chosen in the editor.
    TLabelFont callFont_, bodyFont_;
    int shown_ = 0;
    bool holdUnits_ = false;
};

class TPrintLabelsDialog : public QDialog {
    Q_OBJECT
public:
    TPrintLabelsDialog(TQsoData& log, int kind, TLabelLookups lookups, QWidget* parent = nullptr);

    QComboBox *F_CurrentLabel, *F_QSL_method, *Fqso_methodx;
    QCheckBox *F_PrintQSLMgr, *F_PrintMethod, *F_PrintGroup;
    QSpinBox* F_skip;
    QLineEdit* F_Count;
    QLabel* Panel1;
    QPushButton *BtnPrint, *BtnEdit, *BtnMarkAll, *BtnClose;

    TLabelQueue& Queue() { return queue_; }
    void BuildList();
    // Prints; closes with 2 when the labels went to the printer, which marks the QSOs (or SWL
    // reports) printed on them.
    void BtnPrintClick();
    // Marks every listed QSO (or SWL report) printed; closes with 1.
    void BtnMarkAllClick();
    void BtnEditClick();

private:
    void loadLayouts();
    TLabelChoice choice() const;

    TQsoData& log_;
    TLabelQueue queue_;
    TLabelLayoutList list_;
};

// The font dialog of the label fonts: a font with its colour (as the labels store it); false
// when cancelled.
bool AskLabelFont(QFont& font, TColor& colour, QWidget* parent);

// The sample labels of the editor's preview on the layout (a grid every half inch, or every
// centimetre for mm layouts).
void PreviewSampleLabels(const TLabelLayout& layout, const TLabelSettings& settings, QWidget* owner);

} // namespace korval
