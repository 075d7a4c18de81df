// What every layer with rulers or panel frames shares (ruler, perspective, frame-line, text-frame and
// frame folder layers): its QVRuler and an optional frame image; adding, normalising, counting and
// measuring its ruler objects; drawing them as single and double frame lines; the base frame of a page
// and cutting panels in two. Ruler objects hold ruler units (1/9600 inch), "page" means pixels at the
// ruler's page resolution.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "common/geometry/ucpoint.h"
#include "common/geometry/ucrect.h"
#include "common/length/uclength.h"
#include "common/memory/uctarray.h"
#include "core/frames/qvruler.h"

class QVLayer;
class QVPageDocument;
class QVPageView;
class QVVectorizeV4;
class UCArchive;
class UCVOffscreen;

// Where two guide lines leave a frame: the caller fills the guides and sets both edges to -1.
struct _CROSSPOINTINFO {
  int32_t edge0 = -1;
  int32_t edge1 = -1;
  UCPointD point0;
  UCPointD point1;
  double distance0 = 0;
  double distance1 = 0;
  UCPointD start0, start1;
  UCPointD end0, end1;
};

class QVRulerFunction {
 public:
  QVRulerFunction();
  QVRulerFunction(const QVRulerFunction &) = delete;
  QVRulerFunction &operator=(const QVRulerFunction &) = delete;
  virtual ~QVRulerFunction();
  // Layers with a frame image rebuild it; here nothing happens.
  virtual int RefreshRulerImage(double) { return 0; }
  virtual int RefreshRulerImage() { return 0; }

  // Life cycle and copying.
  void CreateRulerObject(double pageResolution);
  void Destroy();
  void CopyMembers(const QVRulerFunction &source);
  void CopyRuler(QVRulerFunction &target) const;
  // The target ends with clones of these objects only.
  void SyncRuler(QVRulerFunction &target) const;
  QVRuler *GetRuler() const { return m_ruler; }

  // Objects. AddRulerObject may store a normalised copy in place of the given object and delete the
  // given one: callers go on with the pointer it returns.
  QVRulerObject *AddRulerObject(QVRulerObject *object);
  QVRulerObject *AddRulerObject2(QVRulerObject *object);
  // For the kinds with plain vertices.
  QVRulerObject *AddRuler(const UCPointD *points, int count, int closed, const UCLength &lineWidth,
                          RulerObjectType kind);
  int DeleteRulerObject(QVRulerObject *object);
  // The caller owns the object afterwards.
  int RemoveRulerObject(QVRulerObject *object);
  int IsContainThisRuler(const QVRulerObject *object) const;
  int GetRulerCount() const;
  QVRulerObject *GetRulerObject(int index) const { return m_ruler->GetDataBase()->GetObjectA(index); }
  int RulerSelected(int index) const { return GetRulerObject(index)->IsSelected(); }
  int GetCloseRulerCount() const;
  int GetNonCloseRulerCount() const;
  // Kinds 0 and 1 count together.
  int GetTypeRulerCount(RulerObjectType kind) const;
  // Appends the objects of exactly the kind.
  void GetTypeRuler(UCTArray<QVRulerObject *> &out, RulerObjectType kind) const;
  // Appends all objects, or the chosen ones; answers the array's count.
  int GetAllRulerObject(UCTArray<QVRulerObject *> &out, int selectedOnly) const;
  int HorzRulerLine(QVPageView *view);
  int VertRulerLine(QVPageView *view);
  static QVRulerObject *RulerClockwise(QVRulerObject *object);
  // Moves every object by a layer offset given at the offset resolution.
  void OffsetOffset(const UCPoint &delta, double offsetResolution);
  static int IsRulerSquare(const QVRulerObject *object) { return object->GetVertexCount() == 4; }

  // Switches and gaps.
  int IsNonCloseOK() const { return m_nonCloseOK; }
  void SetNonCloseOK(int on) { m_nonCloseOK = on; }
  int IsFrameEdit() const { return m_frameEdit; }
  void SetFrameEdit(int on) { m_frameEdit = on; }
  int GetSecondSwitch() const { return m_secondSwitch; }
  void SetSecondSwitch(int on) { m_secondSwitch = on; }
  // Millimetres.
  double GetHorzGap() const { return m_horzGap; }
  void SetHorzGap(double mm) { m_horzGap = mm; }
  double GetVertGap() const { return m_vertGap; }
  void SetVertGap(double mm) { m_vertGap = mm; }
  // 2 while the rulers move and the frame image is out of date.
  int GetImageState() const { return m_imageState; }
  void SetImageState(int state) { m_imageState = state; }
  UCVOffscreen *GetFrameImage() const { return m_frameImage; }
  void SetFrameImage(UCVOffscreen *image);
  void DeleteFrameImage() { SetFrameImage(nullptr); }

  // Widths.
  void SetRulerLineWidth(int index, const UCLength &width);
  void SetRulerLineWidth(int index, const UCLength &width, const UCLength &ditch, int ditchOn);
  void SetAllRulerLineWidth(const UCLength &width);
  int SetAllRulerTailWidth(const UCLength &width);
  // Millimetres at 9600 dpi; 0 mm without a counted object.
  UCLength GetLineWidthMax() const;
  UCLength GetLineWidthAverage() const;

  // Extents, in ruler units unless named page.
  UCRect GetRulerExtent();
  void CalcRulerExtent();
  UCRect GetRulerExtent(int index) const;
  void GetExtentRect(UCRect &out) const;
  void GetExtentRectExcludeTail(UCRect &out) const;
  UCRect GetRulerTrueExtent() const;

  // Containment and checks.
  static int CrossLineJudge(const UCPointD &a, const UCPointD &b, const UCPointD &c, const UCPointD &d, UCPointD &out);
  static int IsRulerConvex(const QVRulerObject *object, UCPointD *crossing);
  static int IsInsidePage(QVPageDocument *page, const QVRulerObject *object, int mode);
  int IsInsideClosedRuler(const UCPoint &point) const;
  int CheckRulerForm(QVPageDocument *page, int selectedOnly, int convex, int four, int inside) const;

  // Coordinates.
  UCPointD PageToRuler(const UCPointD &p) const { return m_ruler->PageToRuler(p); }
  UCPointD PageToRuler(const UCPoint &p) const { return m_ruler->PageToRuler(p); }
  UCRectD PageToRuler(const UCRectD &r) const { return m_ruler->PageToRuler(r); }
  UCPoint RulerToPage(const UCPointD &p) const { return m_ruler->RulerToPage(p); }
  UCPoint RulerToPage(const UCPoint &p) const { return m_ruler->RulerToPage(p); }
  UCRectD RulerToPage(const UCRectD &r) const { return m_ruler->RulerToPage(r); }
  UCPointD RulerToPageD(const UCPointD &p) const { return m_ruler->RulerToPageD(p); }
  UCPointD LayerToPage(const UCPointD &p) const;
  UCPointD PageToLayer(const UCPointD &p) const;
  UCPointD LayerToLayer(const UCPointD &p, const QVLayer *other) const;

  // The mixin's section of the layer file; the resolution is the page's, not stored.
  void WriteSelf(UCArchive &ar) const;
  void ReadSelf(UCArchive &ar, double pageResolution);

  // Frame lines. Points are in pixels of the target; the int line switch of the raster forms only
  // turns the line on (positive), the width is always the object's own.
  void DrawSingleLine(const QVRulerObject *object, const UCPointD *points, int count, int, QVVectorizeV4 *sampler,
                      UCRect &touched) const;
  void DrawPolygonLine(const QVRulerObject *object, const UCPointD *points, int count, int, QVVectorizeV4 *sampler,
                       UCRect &touched, int edge) const;
  void DrawSingleLineCurve(const QVRulerObject *object, const UCPointD *points, int count, int,
                           QVVectorizeV4 *sampler, UCRect &touched) const;
  void DrawSingleLine(QVPageDocument *page, const QVRulerObject *object, const UCPointD *points, int count,
                      UCVOffscreen *image, int lineSwitch, uint32_t lineColour, uint32_t fillColour, int fill) const;
  void DrawPolygonLine(QVPageDocument *page, const QVRulerObject *object, const UCPointD *points, int count,
                       UCVOffscreen *image, int lineSwitch, uint32_t lineColour, int edge) const;
  void DrawSingleLineCurve(QVPageDocument *page, const QVRulerObject *object, const UCPointD *points, int count,
                           UCVOffscreen *image, int lineSwitch, uint32_t lineColour, uint32_t fillColour,
                           int fill) const;
  void DrawDoubleLine(QVPageDocument *page, const QVRulerObject *object, const UCPointD *frame,
                      const UCPointD *offset, int count, UCVOffscreen *image, int lineSwitch, uint32_t lineColour,
                      uint32_t fillColour) const;
  void DrawDoubleLineStraight(QVPageDocument *page, const QVRulerObject *object, const UCPointD *frame,
                              const UCPointD *offset, int count, UCVOffscreen *image, int lineSwitch,
                              uint32_t lineColour, uint32_t fillColour) const;
  void DrawDoubleLineCurve(QVPageDocument *page, const QVRulerObject *object, const UCPointD *frame,
                           const UCPointD *offset, int count, UCVOffscreen *image, int lineSwitch,
                           uint32_t lineColour, uint32_t fillColour) const;
  // A whole double frame line into an image or through a sampler (one of them given); virtual so that
  // a text frame can draw its own.
  virtual void DrawDoubleLine(QVPageDocument *page, const QVRulerObject *object, const UCPointD *frame, int count,
                              UCVOffscreen *image, int lineSwitch, uint32_t lineColour, uint32_t fillColour,
                              QVVectorizeV4 *sampler, UCRect &touched) const;
  // The polygon moved outward by the distance (mode 1 mitres the corners) and its integer box.
  static void GetDoubleLinePoint(const UCPointD *points, int count, double distance, int mode, UCPointD *out,
                                 UCRect &box);
  static void GetDoubleLinePoint(const UCPoint *points, int count, double distance, int mode, UCPoint *out,
                                 UCRect &box);
  void FillRulerObject(QVPageDocument *page, const QVRulerObject *object, UCVOffscreen *image, const UCPoint &origin,
                       uint32_t lineColour, uint32_t fillColour) const;
  // A perspective ruler's assist lines into the image; other kinds draw none.
  void DrawVanishLine(const QVRulerObject *object, UCVOffscreen *image, const UCPoint &origin, int32_t width) const;

  // A closed rectangle over the page's inner frame; choice 1 or 2 takes only the left or right page of
  // a spread with separate crop marks.
  void CreateBaseFrame(QVPageDocument *page, int choice);
  // One closed rectangular panel (page pixels at the page resolution) with the default frame line.
  QVRulerObject *AddFramePanel(double left, double top, double right, double bottom, double resolution);

  // Cutting panels: every closed frame (or the one at the index, -1 for all) that the line crosses.
  int CutRuler(const UCTArray<UCPointD> &line, const UCLength &horzGap, const UCLength &vertGap, int setLineWidth,
               const UCLength &lineWidth, int refresh, int *alert, int index);
  int CutRulerMain(const QVRulerObject *frame, const UCTArray<UCPointD> &line, QVRulerObject **first,
                   QVRulerObject **second, int segmentMode, int *alert) const;
  static void GetCrossPointInfo(const QVRulerObject *object, int segmentMode, const UCPointD &reference,
                                _CROSSPOINTINFO *info);

  // Separating: the chosen frames into columns x rows panels with the core library's gaps, the cuts
  // following a convex four-sided frame's sides (parallel 1) or upright; 1 when anything was separated.
  int SeparateRuler(QVPageDocument *page, int columns, int rows, int parallel);
  int SeparateRulerParallel(QVRulerObject *frame, int columns, int rows);
  int SeparateRulerRightAngle(QVPageDocument *page, QVRulerObject *frame, int columns, int rows);

  // Expanding: the asked sides (1 each) of the chosen frames out to the edges of their page.
  int ExpandRuler(QVPageDocument *page, int left, int top, int right, int bottom, int parallel);
  // Both answer the frame now standing in the database; the parallel way null when it left it.
  QVRulerObject *ExpandRulerRightAngle(QVPageDocument *page, QVRulerObject *frame, int left, int top, int right,
                                       int bottom);
  QVRulerObject *ExpandRulerParallel(QVPageDocument *page, QVRulerObject *frame, int left, int top, int right,
                                     int bottom);

  // Balloon tails: the first closed non-tail object the tail leaves takes it into its outline.
  int AddTail(const UCPointD &base, const UCPointD &bend, const UCPointD &tip, const UCLength &width, uint32_t unit);

  // Selecting. Polygons are in ruler units and repeat their first point at the end; rectangles named
  // page are in page pixels. Modes: 0 new, 1 add, 2 delete. The second flag of the adds is "nearest
  // only" (a click), of the deletes "first only".
  int SelectPoly(const UCPoint *polygon, int count, int mode, int whole, int single);
  int SelectRect(const UCRect &page, int mode, int whole, int single);
  int SelectRectNew(const UCRect &rect, int whole, int nearest);
  int SelectRectAdd(const UCRect &rect, int whole, int nearest);
  int SelectRectDel(const UCRect &rect, int whole, int firstOnly);
  int SelectPolyNew(const UCPoint *polygon, int count, int whole, int nearest);
  int SelectPolyAdd(const UCPoint *polygon, int count, int whole, int nearest);
  int SelectPolyDel(const UCPoint *polygon, int count, int whole, int firstOnly);
  // 0 when something (selected, with the flag) lies under the area, 1 when nothing does.
  int ExistenceCheck(const UCRect &page, int selectedOnly);
  int ExistenceCheckPoly(const UCPoint *polygon, int count, int selectedOnly);
  int SetSelectAll(int flag);
  void SelectPointToLine(QVRulerObject *object);
  void SelectPointToAll(QVRulerObject *object);
  int IsRedundantRulerObject(const QVRulerObject *object) const;
  int GetSelectedRulerCount() const;
  int GetSelectedLineCount() const;
  int GetSelectedVertexCount(int controlPoints, int boundHandles) const;
  int IsExistAllSelectedBoundHandle() const;
  void DeleteAllBoundHandle();
  void GetSelectedLineIndex(UCTArray<QVRulerObject *> &objects, UCTArray<int> &lines) const;

  // Moving and reshaping; offsets in page pixels at the given resolution.
  void SelectOffset(QVPageView *view, const UCPointD &offset, double resolution, int whole, UCPoint *point);
  void SelectOffsetEnd();
  void OffsetRotate(double degrees, const UCPointD &centre);
  void SelectRotate(double degrees, const UCPointD &centre);
  int OffsetZoom(int enlarge, double percent, const UCPointD &centre, int selectedOnly);
  void Stretch(const UCPointD &origin, double xFactor, double yFactor, int selectedOnly);
  int CanDeleteRulerPoint() const;
  int DeleteRulerPoint(QVPageView *view);
  void InsertRulerPoint();
  void InsertRulerPoint(const UCPointD &point);
  // Source points run (left, top), (left, bottom), (right, bottom), (right, top).
  void TransformRuler(const UCPoint destination[4], int index, int keepTails);
  void TransformRuler(const UCPoint source[4], const UCPoint destination[4], int index, int keepTails);
  static UCPointD ConvTransformPointEx(const UCPointD source[4], const UCPointD destination[4], const UCPointD &p,
                                       double leftHeight, double rightHeight, double a1, double a2, double a3,
                                       double a4, double a5, double topWidth, double bottomWidth, double b1,
                                       double b2, double b3, double b4, double b5);

  // Merging and connecting.
  int FrameLineMerge();
  // The caller owns the frame; null when the two do not face each other across a gutter.
  static QVRulerObject *FrameLineMergeMain(const QVRulerObject *a, const QVRulerObject *b);
  int ConnectRuler();
  int ConnectRuler(QVRulerObject *a, QVRulerObject *b);
  int UnlinkRuler();
  QVRulerObject *RulerFreeToLine(const QVRulerObject *object) const;
  void RulerFreeToLine();
  // Side 8 removes what lies left of x, side 4 what lies right of it (page pixels); 1 when none is left.
  int DeleteFlew(uint32_t side, int x);

 protected:
  QVRulerObject *ExpandRulerParallelFaces(QVPageDocument *page, QVRulerObject *frame, int topBottom, int leftRight);
  // Points from base to tip; unit 0 is ruler units. 1 when the tail was merged.
  int AddTail2(const UCTArray<tagPOINTD> *points, int straight, const UCLength &width, uint32_t unit);
  int AddTail2(QVRulerObject *outline, const UCTArray<tagPOINTD> *points, int straight, const UCLength &width,
               uint32_t unit);
  int AddTail(QVRulerObject *outline, const UCPointD &base, const UCPointD &bend, const UCPointD &tip,
              const UCLength &width, uint32_t unit);

 protected:
  // Text frames start their curve strokes with the sampler's second switch.
  virtual int IsTextFrameRuler() const { return 0; }

 private:
  // The selected frames; with none, the only one, or both of two on a spread.
  std::vector<QVRulerObject *> ChosenFrames(QVPageDocument *page) const;
  // Every line cuts every piece it crosses; the pieces replace the frame. 1 when anything was cut.
  int ApplyCuts(QVRulerObject *frame, const std::vector<std::pair<UCPointD, UCPointD>> &lines);
  // A closed frame of the old one's kind, line settings and selection in its place.
  QVRulerObject *ReplaceFrame(QVRulerObject *old, const std::vector<UCPointD> &points);

  QVRuler *m_ruler = nullptr;
  UCRect m_rulerExtent;
  int m_nonCloseOK = 1;
  int m_frameEdit = 0;
  int m_secondSwitch = 0;
  double m_horzGap;
  double m_vertGap;
  int m_imageState = 0;
  UCVOffscreen *m_frameImage = nullptr;
};
