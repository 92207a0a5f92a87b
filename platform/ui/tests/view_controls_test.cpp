// The view's controls on the offscreen platform, each kind mirrored as
// Windows shows it and used with real mouse and key events; and statics'
// texts laid out as Windows lays them out, in the view's font.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>
#include <QWindow>
#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/gdi.h"
#include "platform/ui/qt/offscreen.h"
#include "platform/ui/qt/static_text.h"
#include "platform/ui/qt/static_widget.h"
#include "platform/ui/qt/view_style.h"
#include "platform/ui/tests/ui_fixture.h"
#include "platform/ui/tests/view_probe.h"

namespace uitest {
namespace {

// Opens dialogs in the window model and looks at the Qt widgets that mirror them. A test changes
// one side, lets `view` settle, and checks the other; the model's handle, kept as a property on
// each widget, links the two.
class ViewControls : public UiTest {
  protected:
    ViewControls() { ui::qt::offscreenApplication(); }

    // Runs the template as a modal dialog; its notifications go to `heard`
    // as "id/code", and `init` fills it at WM_INITDIALOG.
    HWND open(const DialogTemplate& t, std::function<void(HWND)> init = {}) {
        // `init` is captured by value because the dialog goes on running after `open` has
        // returned. There is one `handler_` per fixture, so a second `open` would replace the
        // function of a dialog still on display.
        handler_.fn = [this, init](HWND d, UINT m, WPARAM wp, LPARAM lp) -> INT_PTR {
            if (m == WM_INITDIALOG && init) init(d);
            // An empty string marks a message that is no notification. The FALSE returned below
            // leaves every message to the dialog's default handling.
            if (std::string n = notificationOf(m, wp, lp); !n.empty()) heard.push_back(n);
            return FALSE;
        };
        // The modal call blocks the ui task and not the test. First the model settles so that the
        // dialog exists, then the view so that its widgets do, and only then is the window looked
        // up by its caption, which therefore has to be given.
        runUi([this, t] { runDialog(t, nullptr, handler_); });
        settle();
        view.settle();
        return desk.findTopLevel(t.caption);
    }
    template <class W>
    W* widgetOf(HWND top, int id) {
        // Yields null when the window has no frame, the control has no widget, or the widget is
        // not a `W`, so callers check before use.
        QWidget* frame = view.frameOf(top);
        const auto handle = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(GetDlgItem(top, id)));
        for (W* w : frame ? frame->findChildren<W*>() : QList<W*>())
            if (w->property(ui::qt::kHandleProperty).toUInt() == handle) return w;
        return nullptr;
    }
    bool heardOf(const std::string& what) const {
        return std::find(heard.begin(), heard.end(), what) != heard.end();
    }

    ViewProbe view{cpu, desk};
    std::vector<std::string> heard;

  private:
    DialogHandler handler_;
};

// Windows' hit test passes through a static without SS_NOTIFY (and a
// group box) to what lies below; a static with SS_NOTIFY takes the click.
TEST_F(ViewControls, ClicksPassThroughStaticsUnlessTheyAskForThem) {
    // The statics stand ahead of the buttons in the template and lie above them. The centre of
    // "Unten" at (35, 27) is inside "Beschriftung", which spans x 5 to 75 and y 10 to 40; the
    // centre of "Verdeckt" at (115, 27) is inside "Hinweis", which spans x 80 to 150.
    static const DialogControl kOver[] = {
        {WC_BUTTON, "Rahmen", 0xFFFF, BS_GROUPBOX, 0, 2, 2, 156, 46},
        {WC_STATIC, "Beschriftung", 0xFFFF, SS_LEFT, 0, 5, 10, 70, 30},
        {WC_STATIC, "Hinweis", 1030, SS_LEFT | SS_NOTIFY, 0, 80, 10, 70, 30},
        {WC_BUTTON, "&Unten", 1021, BS_PUSHBUTTON | WS_TABSTOP, 0, 10, 20, 50, 14},
        {WC_BUTTON, "&Verdeckt", 1022, BS_PUSHBUTTON | WS_TABSTOP, 0, 90, 20, 50, 14},
    };
    HWND top = open(dialogOf(kOver, 160, 50, "Stapel"));
    view.click(top, ViewProbe::centreOf(GetDlgItem(top, 1021)));
    view.click(top, ViewProbe::centreOf(GetDlgItem(top, 1022)));
    // The whole list is compared, so a click that also reached button 1022 would fail the test.
    EXPECT_EQ(heard, (std::vector<std::string>{"1021/" + std::to_string(BN_CLICKED),
                                               "1030/" + std::to_string(STN_CLICKED)}));
}

// Each CR LF must count as one break. A CR left in the text or taken for a break of its own would
// upset the block count or the comparison of the plain text.
TEST_F(ViewControls, AMultiLineEditShowsTheLinesOfItsCrLfText) {
    static const DialogControl kEdit[] = {
        {WC_EDIT, "", 1001, ES_MULTILINE | ES_READONLY | WS_BORDER, 0, 5, 5, 150, 60}};
    HWND top = open(dialogOf(kEdit, 160, 70, "Bericht"), [](HWND d) {
        SetDlgItemText(d, 1001, "Treiber: ok\r\nFirmware: 8.42\r\nKarte: ok");
    });
    auto* edit = widgetOf<QPlainTextEdit>(top, 1001);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->document()->blockCount(), 3);
    EXPECT_EQ(edit->toPlainText(), QString("Treiber: ok\nFirmware: 8.42\nKarte: ok"));
}

// The double click goes in through the widget, and both results are read from the model: the
// notification to the owner and the current selection.
TEST_F(ViewControls, ADoubleClickInAListBoxGivesItsOwnerTheDoubleClick) {
    static const DialogControl kList[] = {
        {WC_LISTBOX, "", 1020, LBS_NOTIFY | WS_BORDER | WS_TABSTOP, 0, 5, 5, 100, 60}};
    HWND top = open(dialogOf(kList, 110, 70, "Netzwerke"), [](HWND d) {
        for (const char* n : {"tarnet", "tarnet-office"})
            SendDlgItemMessage(d, 1020, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(n));
    });
    RECT r{};
    GetWindowRect(GetDlgItem(top, 1020), &r);
    // Screen coordinates, a little inside the top left corner, so the first row is hit; the
    // selection index 0 below confirms it.
    view.click(top, QPoint(r.left + 20, r.top + 8), true);
    EXPECT_TRUE(heardOf("1020/" + std::to_string(LBN_DBLCLK)));
    EXPECT_EQ(SendDlgItemMessage(top, 1020, LB_GETCURSEL, 0, 0), 0);
}

// Typing has to pass from the widget into the model and come back, so the text is checked on both
// sides.
TEST_F(ViewControls, AnEditableComboTakesWhatIsTypedAfterAClickInItsField) {
    static const DialogControl kCombo[] = {
        {WC_BUTTON, "&OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 5, 5, 40, 14},
        {WC_COMBOBOX, "", 1040, CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP, 0, 50, 5, 100, 60}};
    HWND top = open(dialogOf(kCombo, 160, 30, "Protokoll"));
    HWND combo = GetDlgItem(top, 1040);
    RECT r{};
    GetWindowRect(combo, &r);
    // Near the left end of the control, away from the drop-down arrow at the right.
    view.click(top, QPoint(r.left + 20, r.top + 8));
    EXPECT_EQ(GetFocus(), combo);
    // The keys go to the top-level window and Qt hands them to the widget with the focus, so the
    // click above has to come first.
    for (char c : std::string("log.txt")) QTest::keyClick(view.frameOf(top)->windowHandle(), c);
    view.settle();
    char text[32] = {};
    GetWindowText(combo, text, sizeof text);
    EXPECT_STREQ(text, "log.txt");
    auto* shown = widgetOf<QComboBox>(top, 1040);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->currentText(), QString("log.txt"));
}

// Two rows are filled and just the second is selected, which leaves the first as the reference for
// the unselected colour.
TEST_F(ViewControls, AListViewRowIsSelectedInEveryColumnAndHeadersAlignByFormatAndElide) {
    static const DialogControl kList[] = {
        {WC_LISTVIEW, "", 1093, LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER, 0, 5, 5, 190, 80}};
    HWND top = open(dialogOf(kList, 200, 90, "Auswahl"), [](HWND d) {
        HWND lv = GetDlgItem(d, 1093);
        const struct {
            const char* title;
            int format;
        } columns[] = {{"SSID", LVCFMT_LEFT},
                       {"Kanal", LVCFMT_RIGHT},
                       {"Signal in dBm und dB", LVCFMT_CENTER}};
        // All three columns are 60 wide: "SSID" fits and must stay whole, while "Signal in dBm und
        // dB" does not and must be shortened.
        for (int i = 0; i < 3; ++i) {
            LVCOLUMNA c;
            c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
            c.fmt = columns[i].format;
            c.cx = 60;
            // The structure wants a non-const pointer, though inserting a column just reads the
            // title.
            c.pszText = const_cast<char*>(columns[i].title);
            ListView_InsertColumn(lv, i, &c);
        }
        for (int row = 0; row < 2; ++row) {
            LVITEMA item;
            item.mask = LVIF_TEXT;
            item.iItem = row;
            item.pszText = const_cast<char*>(row ? "tarnet" : "office");
            ListView_InsertItem(lv, &item);
            ListView_SetItemText(lv, row, 1, "6");
            ListView_SetItemText(lv, row, 2, "-60");
        }
        ListView_SetItemState(lv, 1, LVIS_SELECTED, LVIS_SELECTED);
    });
    auto* tree = widgetOf<QTreeWidget>(top, 1093);
    ASSERT_NE(tree, nullptr);
    const QColor unselected = tree->topLevelItem(0)->background(0).color();
    // Each cell of the selected row must differ from the unselected colour and match column 0, so
    // a selection painted in the first column alone would fail.
    for (int column = 0; column < 3; ++column) {
        SCOPED_TRACE(column);
        EXPECT_NE(tree->topLevelItem(1)->background(column).color(), unselected);
        EXPECT_EQ(tree->topLevelItem(1)->background(column).color(),
                  tree->topLevelItem(1)->background(0).color());
    }
    EXPECT_TRUE(tree->headerItem()->textAlignment(1) & Qt::AlignRight);
    EXPECT_TRUE(tree->headerItem()->textAlignment(2) & Qt::AlignHCenter);
    EXPECT_TRUE(tree->headerItem()->textAlignment(0) & Qt::AlignLeft);
    // A title wider than its column ends in an ellipsis, as Windows' header draws it.
    EXPECT_EQ(tree->headerItem()->text(0), QString("SSID"));
    EXPECT_TRUE(tree->headerItem()->text(2).endsWith(QChar(0x2026)))
        << tree->headerItem()->text(2).toStdString();
}

// A tab control's rectangle can reach well beyond its last tab. The test puts a button in that
// free stretch, checks that the view finds the button there, and then that a click on a real tab
// still works.
TEST_F(ViewControls, ATabBarCoversNothingBesideItsTabsAndItsTabsTakeClicks) {
    static const DialogControl kPage[] = {{WC_STATIC, "Seite", 0xFFFF, SS_LEFT, 0, 5, 5, 40, 8}};
    DialogTemplate page = dialogOf(kPage, 250, 60, nullptr);
    // Replaces the popup style that `dialogOf` sets, since a property page is a child window of
    // its sheet. Both pages share this one template.
    page.style = WS_CHILD;
    PROPSHEETPAGEA pages[2];
    for (PROPSHEETPAGEA& p : pages) {
        p.dwFlags = PSP_DLGINDIRECT | PSP_USETITLE;
        p.pResource = &page;
        p.pfnDlgProc = handlerProc;
    }
    pages[0].pszTitle = "Eins";
    pages[1].pszTitle = "Zwei";
    PROPSHEETHEADERA sheet;
    sheet.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
    sheet.pszCaption = "Verbindungstest";
    sheet.nPages = 2;
    sheet.ppsp = pages;
    // `sheet`, `pages` and `page` are locals the running sheet may still use, which is why the
    // test closes it and settles before returning.
    runUi([&] { PropertySheet(&sheet); });
    settle();
    HWND top = desk.findTopLevel("Verbindungstest");
    ASSERT_NE(top, nullptr);
    HWND tab = GetDlgItem(top, 0x3020);
    RECT tabRect{};
    GetWindowRect(tab, &tabRect);
    // A button the program puts beside the tabs, below the tab control in
    // the window order, as the link test puts its quality text.
    HWND beside = nullptr;
    cpu.runTask([&] {
        // The tab rectangle is in screen coordinates, whereas a child window is placed relative to
        // its parent's client area. Starting 80 short of the right edge and 70 wide, the button
        // ends 10 pixels inside the tab control.
        POINT corner{tabRect.right - 80, tabRect.top + 2};
        ScreenToClient(top, &corner);
        beside = CreateWindowEx(0, WC_BUTTON, "Hervorragend", WS_CHILD | WS_VISIBLE, corner.x,
                                corner.y, 70, 16, top, nullptr, nullptr, nullptr);
    });
    view.settle();
    const QPoint besideCentre = ViewProbe::centreOf(beside);
    EXPECT_EQ(view.windowAt(top, besideCentre),
              static_cast<uint32_t>(reinterpret_cast<uintptr_t>(beside)));
    auto* bar = view.frameOf(top)->findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    // `mapTo` gives a point relative to the frame; adding the frame's own position turns it into
    // the desktop point `click` expects.
    const QPoint second = bar->mapTo(view.frameOf(top), bar->tabRect(1).center()) +
                          view.frameOf(top)->geometry().topLeft();
    view.click(top, second);
    // Indexes count from 0, so 1 is "Zwei". The answer comes from the model's tab control, not
    // from the Qt tab bar.
    EXPECT_EQ(SendMessage(tab, TCM_GETCURSEL, 0, 0), 1);
    PostMessage(top, WM_SYSCOMMAND, SC_CLOSE, 0);
    settle();
}

// The static starts without a text and is drawn on first, so the text set afterwards has to show
// in spite of the picture already there.
TEST_F(ViewControls, AStaticThatWasDrawnOnShowsItsTextOnceItIsSet) {
    static const DialogControl kCell[] = {{WC_STATIC, "", 1044, SS_LEFT, 0, 5, 5, 60, 10}};
    HWND top = open(dialogOf(kCell, 80, 30, "Standort"));
    HWND cell = GetDlgItem(top, 1044);
    cpu.runTask([&] {
        HDC dc = GetDC(cell);
        RECT r{0, 0, 40, 10};
        HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
        FillRect(dc, &r, green);
        DeleteObject(green);
        ReleaseDC(cell, dc);
    });
    view.settle();
    auto* shown = widgetOf<ui::qt::StaticWidget>(top, 1044);
    ASSERT_NE(shown, nullptr);
    // Drawing alone must not give the widget a text; otherwise the check after SetWindowText would
    // prove little.
    EXPECT_TRUE(shown->text().shown.isEmpty());
    cpu.runTask([&] { SetWindowText(cell, "AP-Name"); });
    view.settle();
    EXPECT_EQ(shown->text().shown, QString("AP-Name"));
}

// Counts the paint events of the widgets it watches.
class PaintCount : public QObject {
  public:
    // The widget pointers are kept and used again by `painted`, so a watched widget must live
    // until the last such call. Watching a widget again sets its count back to 0.
    void watch(QWidget* w) {
        w->installEventFilter(this);
        counts_[w] = 0;
    }
    // The watched widgets painted since the last call, by name.
    std::vector<std::string> painted() {
        // Reading a count also clears it, and several paints of one widget give its name once. The
        // names are sorted because the map is ordered by pointer, which differs from run to run.
        std::vector<std::string> out;
        for (auto& [w, n] : counts_)
            if (std::exchange(n, 0)) out.push_back(w->objectName().toStdString());
        std::sort(out.begin(), out.end());
        return out;
    }

  protected:
    // Returning false passes the event on, so the widget still paints. The cast holds because
    // `watch` installs the filter on widgets alone.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++counts_[static_cast<QWidget*>(o)];
        return false;
    }

  private:
    std::map<QWidget*, int> counts_;
};

// One control's text, state and picture changed in turn: its widget shows
// each change, and only the changed widget repaints.
TEST_F(ViewControls, AChangedControlShowsItsChangeAndOnlyItRepaints) {
    static const DialogControl kStatus[] = {
        {WC_STATIC, "Signal: gut", 1050, SS_LEFT, 0, 5, 5, 70, 10},
        {WC_BUTTON, "&Funk", 1051, BS_AUTOCHECKBOX | WS_TABSTOP, 0, 5, 20, 50, 10},
        {WC_STATIC, "", 1052, SS_LEFT, 0, 80, 5, 40, 20},
    };
    HWND top = open(dialogOf(kStatus, 130, 40, "Status"));
    auto* label = widgetOf<ui::qt::StaticWidget>(top, 1050);
    auto* check = widgetOf<QCheckBox>(top, 1051);
    auto* picture = widgetOf<ui::qt::StaticWidget>(top, 1052);
    ASSERT_TRUE(label && check && picture);
    PaintCount paints;
    for (auto [w, name] : {std::pair<QWidget*, const char*>{label, "label"},
                           {check, "check"},
                           {picture, "picture"}}) {
        w->setObjectName(name);
        paints.watch(w);
    }
    // Brings the view up to date, delivers the paint events still waiting in Qt's queue, and
    // returns who painted. Without processEvents a repaint could be counted for the next step
    // instead.
    auto show = [&] {
        view.settle();
        QApplication::processEvents();
        return paints.painted();
    };
    // Discards the paints caused by opening the dialog, so that the checks below start from zero.
    show();
    using Names = std::vector<std::string>;
    // Nothing changed: nothing repaints.
    EXPECT_EQ(show(), Names{});

    cpu.runTask([&] { SetDlgItemText(top, 1050, "Signal: schwach"); });
    EXPECT_EQ(show(), Names{"label"});
    EXPECT_EQ(label->text().shown, QString("Signal: schwach"));

    cpu.runTask([&] { CheckDlgButton(top, 1051, BST_CHECKED); });
    EXPECT_EQ(show(), Names{"check"});
    EXPECT_TRUE(check->isChecked());

    // Fills the whole client area of the picture in one colour and returns the names of the
    // widgets that repainted.
    auto paint = [&](COLORREF colour) {
        cpu.runTask([&] {
            HWND cell = GetDlgItem(top, 1052);
            HDC dc = GetDC(cell);
            RECT r{};
            GetClientRect(cell, &r);
            HBRUSH brush = CreateSolidBrush(colour);
            FillRect(dc, &r, brush);
            DeleteObject(brush);
            ReleaseDC(cell, dc);
        });
        return show();
    };
    // The second colour goes over a picture that already exists, so replacing one is covered as
    // well as the first drawing.
    for (COLORREF colour : {RGB(0, 160, 0), RGB(200, 0, 0)}) {
        SCOPED_TRACE(colour);
        EXPECT_EQ(paint(colour), Names{"picture"});
        const QColor shown = picture->grab().toImage().pixelColor(picture->width() / 2, 2);
        EXPECT_EQ(shown, QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
    }
}

// An icon in a group box that shows a new picture, with the group box
// beneath it painted again only there: what is on the screen is the
// window as it paints whole, the group box's frame and title included.
TEST_F(ViewControls, ANewIconInAGroupBoxShowsOnScreenAsTheWholeWindowPaints) {
    // Here the order puts the group box first and the three icon statics after it, each of them
    // overlapping it.
    static const DialogControl kStatus[] = {
        {WC_BUTTON, "Status", 1060, BS_GROUPBOX, 0, 4, 4, 120, 56},
        {WC_STATIC, "", 1061, SS_ICON, 0, 12, 26, 20, 20},
        {WC_STATIC, "", 1062, SS_ICON, 0, 12, 2, 20, 20},
        {WC_STATIC, "", 1063, SS_ICON, 0, 60, 10, 20, 20},
    };
    HWND top = open(dialogOf(kStatus, 130, 64, "Status"));
    QWidget* frame = view.frameOf(top);
    ASSERT_NE(frame, nullptr);
    // The first icon lies inside the group box, the second across its
    // title and top edge, the third across its top edge alone.
    for (int id : {1061, 1062, 1063, 1061})
        for (const char* icon : {IDI_EXCLAMATION, IDI_HAND}) {
            SCOPED_TRACE(id);
            cpu.runTask([&] {
                // Each pass sets a different icon from the one shown before, so there is something
                // new to paint every time. That includes the second visit to 1061, which goes from
                // IDI_HAND back to IDI_EXCLAMATION.
                SendDlgItemMessage(top, id, STM_SETICON,
                                   reinterpret_cast<WPARAM>(LoadIcon(nullptr, icon)), 0);
            });
            view.settle();
            // Lets the partial repaint reach the screen before the picture is taken.
            QApplication::processEvents();
            // This is what the partial repaints have left on the screen, while `grab` below has
            // the frame paint itself afresh. Both are brought to one pixel format so that equal
            // pixels compare equal.
            const QImage onScreen = QGuiApplication::primaryScreen()
                                        ->grabWindow(frame->winId())
                                        .toImage()
                                        .convertToFormat(QImage::Format_RGB32);
            const QImage whole = frame->grab().toImage().convertToFormat(QImage::Format_RGB32);
            ASSERT_EQ(onScreen.size(), whole.size());
            EXPECT_TRUE(onScreen == whole);
        }
}

// A check box the user clicks shows what the model made of the click: a
// box whose owner does not check it stays unchecked.
TEST_F(ViewControls, ABoxTheModelLeavesUncheckedShowsUncheckedAfterAClick) {
    // BS_CHECKBOX, unlike BS_AUTOCHECKBOX, leaves the check mark to the owner, and the fixture's
    // handler records the click without setting it.
    static const DialogControl kBox[] = {
        {WC_BUTTON, "&Protokoll", 1060, BS_CHECKBOX | WS_TABSTOP, 0, 5, 5, 60, 10}};
    HWND top = open(dialogOf(kBox, 80, 20, "Protokoll"));
    auto* box = widgetOf<QCheckBox>(top, 1060);
    ASSERT_NE(box, nullptr);
    // A Qt check box flips its own state on a click, so the view has to put it back. The second
    // click shows that it does so repeatedly.
    for (int click = 0; click < 2; ++click) {
        SCOPED_TRACE(click);
        view.click(top, ViewProbe::centreOf(GetDlgItem(top, 1060)));
        EXPECT_TRUE(heardOf("1060/" + std::to_string(BN_CLICKED)));
        EXPECT_EQ(IsDlgButtonChecked(top, 1060), static_cast<UINT>(BST_UNCHECKED));
        EXPECT_FALSE(box->isChecked());
    }
}

// Windows' DrawText for a static: breaks at spaces, tab stops of eight
// average widths, mnemonics.
TEST(StaticText, LinesBreakAsWindowsBreaksThem) {
    // This test has no fixture, and font metrics need an application, so it is created here first.
    ui::qt::offscreenApplication();
    const QFontMetrics m(ui::qt::viewFont());
    const int stop = ui::qt::tabStopOf(m);
    // Returns each laid-out line as UTF-8, cut from the shown text by the line's start and length.
    auto lines = [&](const char* text, int width) {
        const ui::qt::StaticText t = ui::qt::staticTextOf(text);
        std::vector<std::string> out;
        for (const ui::qt::TextLine& l : ui::qt::layoutLines(t.shown, m, width))
            out.push_back(t.shown.mid(l.start, l.length).toStdString());
        return out;
    };
    using Lines = std::vector<std::string>;
    // Exactly as wide as the first four words. The blank at the break belongs to neither line, or
    // the first would be too wide.
    const int wide = m.horizontalAdvance("Diese Software ist nicht");
    EXPECT_EQ(lines("Diese Software ist nicht geeignet", wide),
              (Lines{"Diese Software ist nicht", "geeignet"}));
    // The ANSI byte E4 comes back as the UTF-8 pair C3 A4, and the hyphen stays at the end of its
    // line.
    EXPECT_EQ(lines("Signal-\nqualit\xE4t", 200), (Lines{"Signal-", "qualit\xC3\xA4t"}));
    // A break at the very end opens no further line, whereas the doubled break in the next check
    // leaves an empty one.
    EXPECT_EQ(lines("eins\r\nzwei\r\n", 200), (Lines{"eins", "zwei"}));
    EXPECT_EQ(lines("a\n\nb", 200), (Lines{"a", "", "b"}));
    // A word wider than the control keeps a line of its own.
    EXPECT_EQ(lines("Funknetzwerkkarte ok", m.horizontalAdvance("Funk")),
              (Lines{"Funknetzwerkkarte", "ok"}));
    // Tabs stop every eight average character widths, from the line's start.
    EXPECT_EQ(ui::qt::lineWidth(u"Kanal:\t3", m), stop + m.horizontalAdvance("3"));
    // A tab that starts right on a stop moves on to the next, so two tabs make two full stops.
    EXPECT_EQ(ui::qt::lineWidth(u"\t\t", m), 2 * stop);
    EXPECT_EQ(stop, 8 * LOWORD(GetDialogBaseUnits()));
    // The status window's columns, as its text lays them out, line up.
    const ui::qt::StaticText status = ui::qt::staticTextOf(
        "Suche nach Netzwerk\t: x\nKanal\t\t\t: 3\nVerschl\xFCsselung\t\t: Ein");
    std::vector<int> colons;
    for (const ui::qt::TextLine& l : ui::qt::layoutLines(status.shown, m, 400)) {
        const QString text = status.shown.mid(l.start, l.length);
        // Measures up to the colon, tabs included, which gives the colon's horizontal position in
        // its line.
        colons.push_back(ui::qt::lineWidth(QStringView(text).left(text.indexOf(':')), m));
    }
    // Every label needs as many tabs as bring it to the third stop: "Kanal" is shorter than one
    // stop and takes three, "Verschlüsselung" ends between the first and second and takes two,
    // "Suche nach Netzwerk" ends between the second and third and takes one.
    EXPECT_EQ(colons, (std::vector<int>{3 * stop, 3 * stop, 3 * stop}));
    const ui::qt::StaticText marked = ui::qt::staticTextOf("&Sortieren && mehr");
    // A single ampersand disappears and marks the letter after it, while a doubled one stays as
    // one. The mnemonic is an index into the shown text, here 0 for the "S".
    EXPECT_EQ(marked.shown, QString("Sortieren & mehr"));
    EXPECT_EQ(marked.mnemonic, 0);
}

// GetDialogBaseUnits packs the width into the low word and the height into the high word. The
// view's font has to yield the same pair, since the model turns dialog units into pixels with it.
TEST(ViewFont, ItsBaseUnitsAreTheModels) {
    ui::qt::offscreenApplication();
    const QSize units = ui::qt::baseUnitsOf(QApplication::font());
    EXPECT_EQ(units.width(), LOWORD(GetDialogBaseUnits()));
    EXPECT_EQ(units.height(), HIWORD(GetDialogBaseUnits()));
}

}  // namespace
}  // namespace uitest
