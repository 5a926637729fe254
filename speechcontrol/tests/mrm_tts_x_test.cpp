// The control's members through its interfaces: forwarding, results, errors, events, resizes,
// threads and saved properties.
#include <QApplication>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <thread>

#include "com/dispatch.h"
#include "com/error_info.h"
#include "com/property_bag.h"
#include "com/qt_widget.h"
#include "com/strings.h"
#include "mrm_tts_x_fixture.h"
#include "msgwin/msgwin.h"

namespace mrm {
namespace {

using namespace com;
using testing::MrmTtsXTest;
using testing::RecordingSink;

TMrmTTS& controlOf(IMrmTTSX* control) {
  // The static_cast holds only for objects the class factory made, whose interface pointer is a
  // TMrmTTSX; it answers the widget the control wraps.
  return static_cast<TMrmTTSX*>(control)->control();
}

TEST_F(MrmTtsXTest, MembersForwardAndHandTheControlsCodesBack) {
  auto control = createControl();
  Bstr text("Hello");
  EXPECT_EQ(control->put_Text(text.get()), S_OK);
  // The fake bridge answers kEFail for the next speak, and the control hands that code back in
  // value while the call itself succeeds.
  fake::script("Mrm_TTSSpeak", kEFail);
  int32_t value = 0;
  EXPECT_EQ(control->Speak(&value), S_OK);  // the failure travels in the value
  EXPECT_EQ(value, kEFail);
  fake::script("Mrm_TTSSpeak", kOk);
  int32_t stream = 0;
  EXPECT_EQ(control->SpeakPlus(&stream, &value), S_OK);
  EXPECT_EQ(value, kOk);
  // A started stream gets a positive number, which later notices carry.
  EXPECT_GT(stream, 0);
  EXPECT_EQ(control->Speak(nullptr), E_POINTER);

  // Any non-zero VARIANT_BOOL counts as true, and the getter normalises it to kVariantTrue.
  EXPECT_EQ(control->put_Animate(1), S_OK);  // not -1, still true
  EXPECT_TRUE(controlOf(control.get()).Animate());
  VARIANT_BOOL animate = 0;
  control->get_Animate(&animate);
  EXPECT_EQ(animate, kVariantTrue);

  // Both refused formats leave the held format reading 6.
  EXPECT_EQ(control->put_OutputFormat(36), E_INVALIDARG);
  EXPECT_EQ(control->put_OutputFormat(-1), E_INVALIDARG);
  int32_t format = 0;
  control->get_OutputFormat(&format);
  EXPECT_EQ(format, 6);

  // Volume and rate outside their ranges are refused, and the values held stay.
  int32_t volume = 0, rate = 0;
  control->get_Volume(&volume);
  control->get_Rate(&rate);
  // Each edge is tried just outside the range; 100 and -10 then show the values just inside are
  // taken.
  for (int32_t wrong : {101, -1}) EXPECT_EQ(control->put_Volume(wrong), E_INVALIDARG) << wrong;
  for (int32_t wrong : {11, -11}) EXPECT_EQ(control->put_Rate(wrong), E_INVALIDARG) << wrong;
  int32_t volumeAfter = -5, rateAfter = -5;
  control->get_Volume(&volumeAfter);
  control->get_Rate(&rateAfter);
  EXPECT_EQ(volumeAfter, volume);
  EXPECT_EQ(rateAfter, rate);
  EXPECT_EQ(control->put_Volume(100), S_OK);
  EXPECT_EQ(control->put_Rate(-10), S_OK);
}

TEST_F(MrmTtsXTest, AnExceptionBecomesEUnexpectedWithItsMessage) {
  auto control = createControl();
  Bstr port;
  // The out-of-range index raises an exception inside the member; it becomes E_UNEXPECTED, with
  // its message left as the thread's error description.
  EXPECT_EQ(control->GetPort(-1, port.out()), E_UNEXPECTED);
  EXPECT_EQ(takeErrorDescription(), "List index out of bounds (-1)");

  EXCEPINFO exception;
  VARIANT index = variantFromI4(-1);
  Variant result;
  // Through IDispatch (dispid 11) the same failure arrives as DISP_E_EXCEPTION, with the code and
  // message in EXCEPINFO; clearExcepInfo frees the description string.
  EXPECT_EQ(invokeWithArguments(control.get(), 11, DISPATCH_METHOD, {&index, 1}, result.get(), &exception, nullptr),
            DISP_E_EXCEPTION);
  EXPECT_EQ(exception.scode, E_UNEXPECTED);
  EXPECT_EQ(utf8FromBstr(exception.bstrDescription), "List index out of bounds (-1)");
  clearExcepInfo(&exception);
}

TEST_F(MrmTtsXTest, ListsFillTheGivenStringCollection) {
  auto control = createControl();
  StringCollection* list = StringCollection::create();
  // The stale entry is gone after the first fill, so each list call empties the given collection
  // before filling it.
  list->Add(Bstr("stale").get(), nullptr);
  IDispatch* given = list;
  int32_t value = -1;
  EXPECT_EQ(control->GetVoices(&given, &value), S_OK);
  EXPECT_EQ(value, kOk);
  EXPECT_EQ(list->items(), (std::vector<std::string>{"Anna (US)", "Ben (US, GB)"}));
  EXPECT_EQ(control->GetPorts(&given, &value), S_OK);
  EXPECT_EQ(list->items(), (std::vector<std::string>{"Speakers", "Headphones"}));
  EXPECT_EQ(control->GetLanguages(&given, &value), S_OK);
  EXPECT_EQ(list->items(), (std::vector<std::string>{"409", "809", "410"}));
  IDispatch* none = nullptr;
  // A null collection and a null pointer to one are both refused with E_POINTER.
  EXPECT_EQ(control->GetVoices(&none, &value), E_POINTER);
  EXPECT_EQ(control->GetVoices(nullptr, &value), E_POINTER);
  // Drops the reference that create handed over.
  list->Release();
}

TEST_F(MrmTtsXTest, NoticesReachOnlyAConnectedSink) {
  auto control = createControl();
  Bstr text("Hi");
  control->put_Text(text.get());
  int32_t stream = 0, value = 0;
  ASSERT_EQ(control->SpeakPlus(&stream, &value), S_OK);
  // The word-boundary notice packs the stream into the upper 16 bits and the position into the
  // lower ones; stream 1 gives 0x10002, which the sink sees as "OnWordBoundary 1 2 0".
  fake::notify(kNoticeWordBoundary, (uint32_t(stream) << 16) | 2, 0);  // no sink: consumed

  RecordingSink sink;
  const uint32_t cookie = connect(control.get(), sink);
  fake::notify(kNoticeInputStreamStart, uint32_t(stream), 0);
  fake::notify(kNoticeWordBoundary, (uint32_t(stream) << 16) | 2, 0);
  fake::notify(kNoticeInputStreamEnd, uint32_t(stream), 0);
  const std::string s = std::to_string(stream);
  EXPECT_EQ(sink.take(), (std::vector<std::string>{"OnInputStreamStart " + s, "OnWordBoundary " + s + " 2 0",
                                                   "OnInputStreamEnd " + s}));
  ComPtr<IConnectionPointContainer> points;
  control->QueryInterface(IID_IConnectionPointContainer, points.out());
  ComPtr<IConnectionPoint> point;
  points->FindConnectionPoint(DIID_IMrmTTSXEvents, point.outTyped());
  RecordingSink second;
  uint32_t secondCookie = 0;
  // The events' connection point takes one sink at a time, so a second Advise is refused while the
  // first is connected.
  EXPECT_EQ(point->Advise(&second, &secondCookie), CONNECT_E_ADVISELIMIT);
  EXPECT_EQ(point->Unadvise(cookie), S_OK);
  fake::notify(kNoticeInputStreamEnd, uint32_t(stream), 0);
  EXPECT_TRUE(sink.take().empty());
  // After Unadvise no event arrives, and the count back at 1 shows the control released its
  // reference.
  EXPECT_EQ(sink.references, 1u);

  // A container walking the connection points finds the events' one.
  ComPtr<IEnumConnectionPoints> walk;
  ASSERT_EQ(points->EnumConnectionPoints(walk.outTyped()), S_OK);
  IConnectionPoint* found[2] = {};
  ULONG fetched = 0;
  // Asking for two but fetching one, with S_FALSE, shows there is exactly one connection point;
  // Skip(2) after Reset also runs past the end.
  EXPECT_EQ(walk->Next(2, found, &fetched), S_FALSE);
  ASSERT_EQ(fetched, 1u);
  IID iid{};
  EXPECT_EQ(found[0]->GetConnectionInterface(&iid), S_OK);
  EXPECT_EQ(iid, DIID_IMrmTTSXEvents);
  found[0]->Release();
  EXPECT_EQ(walk->Next(1, found, nullptr), S_FALSE);
  EXPECT_EQ(walk->Reset(), S_OK);
  EXPECT_EQ(walk->Skip(2), S_FALSE);
}

TEST_F(MrmTtsXTest, ASinkDecidesTheSizeInOnCanResize) {
  // Declared before the control so it is destroyed after it.
  RecordingSink sink;  // outlives the control, which lets go of it when it goes
  auto control = createControl();
  ComPtr<IQtWidget> source;
  ASSERT_EQ(control->QueryInterface(IID_IQtWidget, source.out()), S_OK);
  QWidget* widget = nullptr;
  ASSERT_EQ(source->GetWidget(&widget), S_OK);
  QWidget host;
  widget->setParent(&host);
  host.show();
  widget->show();

  sink.onEvent = [](DISPID event, DISPPARAMS& params) {
    // With three arguments stored in reverse, rgvarg[2] is NewWidth; the sink's 123 overrides the
    // asked 200 while the height of 80 is kept.
    if (event == kOnCanResize) *params.rgvarg[2].plVal = 123;  // NewWidth, the first argument
  };
  connect(control.get(), sink);
  widget->resize(200, 80);
  EXPECT_EQ(widget->width(), 123);
  EXPECT_EQ(widget->height(), 80);
  const auto events = sink.take();
  ASSERT_GE(events.size(), 3u);
  // The third argument is -1 as received.
  EXPECT_EQ(events[0], "OnCanResize &200 &80 &-1");  // as the sink received them
  EXPECT_EQ(events[1], "OnConstrainedResize &0 &0 &0 &0");
  EXPECT_EQ(events.back(), "OnResize");
  widget->setParent(nullptr);
}

TEST_F(MrmTtsXTest, ADoubleClickIsOneClickAndOneDoubleClick) {
  RecordingSink sink;
  auto control = createControl();
  connect(control.get(), sink);
  QWidget& widget = controlOf(control.get());
  // What a double click of the left button delivers to a widget.
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonPress,
                            QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
    // Press and double-click events carry the left button as held, releases carry none, as a real
    // double click does.
    const bool down = type != QEvent::MouseButtonRelease;
    QMouseEvent event(type, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                      down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
  }
  // The second press of the pair yields no second OnClick; only the double-click event adds
  // OnDblClick.
  EXPECT_EQ(sink.take(), (std::vector<std::string>{"OnClick", "OnDblClick"}));
}

TEST_F(MrmTtsXTest, ACallFromAnotherThreadIsRefused) {
  auto control = createControl();
  HRESULT fromThread = S_OK;
  int32_t value = 0;
  std::thread([&] { fromThread = control->Speak(&value); }).join();
  // A call from a thread other than the one that made the control is refused before it reaches the
  // bridge, so no bridge call is recorded.
  EXPECT_EQ(fromThread, RPC_E_WRONG_THREAD);
  EXPECT_TRUE(calls().empty());
}

TEST_F(MrmTtsXTest, SavedPropertiesLoadBackIntoANewControl) {
  // The bag outlives the first control, so its saved values can be loaded into a second one.
  PropertyBag* bag = PropertyBag::create();
  {
    auto control = createControl();
    control->put_Text(Bstr("Saved text").get());
    control->put_Output(1);
    control->put_XMLTags(kVariantTrue);
    control->put_WaveFile(Bstr("/tmp/x.wav").get());
    control->put_Cursor(-21);
    ComPtr<IPersistPropertyBag> persist;
    ASSERT_EQ(control->QueryInterface(IID_IPersistPropertyBag, persist.out()), S_OK);
    ASSERT_EQ(persist->Save(bag, 1, 1), S_OK);
  }
  auto loaded = createControl();
  ComPtr<IPersistPropertyBag> persist;
  loaded->QueryInterface(IID_IPersistPropertyBag, persist.out());
  ASSERT_EQ(persist->Load(bag, nullptr), S_OK);
  Bstr text, wave;
  loaded->get_Text(text.out());
  loaded->get_WaveFile(wave.out());
  int32_t output = 0;
  loaded->get_Output(&output);
  VARIANT_BOOL xml = 0;
  loaded->get_XMLTags(&xml);
  int16_t cursor = 0;
  loaded->get_Cursor(&cursor);
  EXPECT_EQ(text.utf8(), "Saved text");
  EXPECT_EQ(wave.utf8(), "/tmp/x.wav");
  EXPECT_EQ(output, 1);
  EXPECT_EQ(xml, kVariantTrue);
  EXPECT_EQ(cursor, -21);
  // The loaded cursor value is applied to the widget as well as read back; -21 gives the
  // pointing-hand shape.
  EXPECT_EQ(controlOf(loaded.get()).cursor().shape(), Qt::PointingHandCursor);
  bag->Release();
}

TEST_F(MrmTtsXTest, InheritedMembersActThroughTheWidget) {
  auto control = createControl();
  TMrmTTS& widget = controlOf(control.get());
  // The colour is read with red in the low byte, so 0x0000FF gives red.
  control->put_Color(0x0000FF);  // red
  EXPECT_EQ(widget.palette().color(QPalette::Window), QColor(255, 0, 0));
  // With the high bit set, the value names a system colour, mapped here to the palette's button
  // colour.
  control->put_Color(int32_t(0x8000000F));  // the button face
  EXPECT_EQ(widget.palette().color(QPalette::Window), widget.palette().color(QPalette::Button));
  control->put_Enabled(kVariantTrue);
  EXPECT_TRUE(widget.isEnabled());
  control->put_Visible(kVariantFalse);
  VARIANT_BOOL visible = -1;
  control->get_Visible(&visible);
  EXPECT_EQ(visible, kVariantFalse);
  widget.setLayoutDirection(Qt::RightToLeft);
  VARIANT_BOOL rightToLeft = 0;
  control->IsRightToLeft(&rightToLeft);
  EXPECT_EQ(rightToLeft, kVariantTrue);
  int32_t docked = -1;
  control->get_VisibleDockClientCount(&docked);
  EXPECT_EQ(docked, 0);

  ComPtr<IDispatch> font;
  ASSERT_EQ(control->get_Font(font.outTyped()), S_OK);
  VARIANT bold = variantFromBool(true);
  // Setting the font's property with dispid 3 to true changes the widget's font, so the font
  // object acts on the widget it came from.
  EXPECT_EQ(invokeWithArguments(font.get(), 3, DISPATCH_PROPERTYPUT, {&bold, 1}, nullptr, nullptr, nullptr), S_OK);
  EXPECT_TRUE(widget.font().bold());
  EXPECT_EQ(control->put_Font(nullptr), E_POINTER);
}

}  // namespace
}  // namespace mrm
