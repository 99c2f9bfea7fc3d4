/*
 * Answers, from tables built wholly at compile time, whether a JavaScript name is one of a fixed
 * set of known globals. Each name is an array of its parts, and one list of spans over those
 * arrays feeds everything else: the sizes, a table of one-part names, lists of dotted names
 * grouped by their last part, and a filter for each of the two. The functions at the end look
 * names up in those constants and hand out pointers or references into them. Nothing is allocated
 * or changed at run time, so the lookups need no setup call and results stay valid for the life of
 * the program.
 */
#include "defines/global_defines.h"

#include "defines/builtin_table.h"

// The known global names the define table starts from, each stored already
// split into its parts, in the order the table takes them; the tables below
// are made from them by the compiler.

namespace tolvik::defines::builtin {

namespace {
// The array length carries meaning: one element marks a plain global such as Array, two or more a
// dotted name. The arrays are separate because they differ in length; a single rectangular array
// would need empty strings as padding, and the number of parts could no longer be read from the
// size. They stand at namespace scope because the spans below only point at them, and a constexpr
// span may only point at storage that lasts for the whole program.
constexpr std::string_view k0[] = {"Array"};
constexpr std::string_view k1[] = {"Boolean"};
constexpr std::string_view k2[] = {"Function"};
constexpr std::string_view k3[] = {"Math"};
constexpr std::string_view k4[] = {"Number"};
constexpr std::string_view k5[] = {"Object"};
constexpr std::string_view k6[] = {"RegExp"};
constexpr std::string_view k7[] = {"String"};
// From here to Math.trunc the names are dotted, and the last element is the one they are looked up
// by. Object.assign is reached through dots("assign"); identifier("assign") returns null, because
// the word by itself is not a listed global. The dot is never stored, so a part written as
// "Object.assign" in one string would count as a plain name and match no identifier.
constexpr std::string_view k8[] = {"Object", "assign"};
constexpr std::string_view k9[] = {"Object", "create"};
constexpr std::string_view k10[] = {"Object", "defineProperties"};
constexpr std::string_view k11[] = {"Object", "defineProperty"};
constexpr std::string_view k12[] = {"Object", "entries"};
constexpr std::string_view k13[] = {"Object", "freeze"};
constexpr std::string_view k14[] = {"Object", "fromEntries"};
constexpr std::string_view k15[] = {"Object", "getOwnPropertyDescriptor"};
constexpr std::string_view k16[] = {"Object", "getOwnPropertyDescriptors"};
constexpr std::string_view k17[] = {"Object", "getOwnPropertyNames"};
constexpr std::string_view k18[] = {"Object", "getOwnPropertySymbols"};
constexpr std::string_view k19[] = {"Object", "getPrototypeOf"};
constexpr std::string_view k20[] = {"Object", "is"};
constexpr std::string_view k21[] = {"Object", "isExtensible"};
constexpr std::string_view k22[] = {"Object", "isFrozen"};
constexpr std::string_view k23[] = {"Object", "isSealed"};
constexpr std::string_view k24[] = {"Object", "keys"};
constexpr std::string_view k25[] = {"Object", "preventExtensions"};
constexpr std::string_view k26[] = {"Object", "seal"};
constexpr std::string_view k27[] = {"Object", "setPrototypeOf"};
constexpr std::string_view k28[] = {"Object", "values"};
// These keys have three parts, and the code below treats them like the two-part ones, since it
// asks only whether there is more than one part. The middle word "prototype" is not a lookup key:
// no listed name ends with it, so dots("prototype") returns null and Object.prototype alone is not
// a known name.
constexpr std::string_view k29[] = {"Object", "prototype", "__defineGetter__"};
constexpr std::string_view k30[] = {"Object", "prototype", "__defineSetter__"};
constexpr std::string_view k31[] = {"Object", "prototype", "__lookupGetter__"};
constexpr std::string_view k32[] = {"Object", "prototype", "__lookupSetter__"};
constexpr std::string_view k33[] = {"Object", "prototype", "hasOwnProperty"};
constexpr std::string_view k34[] = {"Object", "prototype", "isPrototypeOf"};
constexpr std::string_view k35[] = {"Object", "prototype", "propertyIsEnumerable"};
constexpr std::string_view k36[] = {"Object", "prototype", "toLocaleString"};
// A last part like toString shows why a hit in dots is only a candidate. The lookup sees the final
// word and nothing before it, so x.toString on any object leads to the same list as
// Object.prototype.toString. The earlier parts still have to be compared before the whole name can
// be taken as matched.
constexpr std::string_view k37[] = {"Object", "prototype", "toString"};
constexpr std::string_view k38[] = {"Object", "prototype", "unwatch"};
constexpr std::string_view k39[] = {"Object", "prototype", "valueOf"};
constexpr std::string_view k40[] = {"Object", "prototype", "watch"};
// The first eight Math entries are numeric constants and the rest are functions, but a key is only
// its parts and does not record which kind it names. Code that needs to tell a value such as
// Math.PI from a callable such as Math.abs cannot learn it from this list.
constexpr std::string_view k41[] = {"Math", "E"};
constexpr std::string_view k42[] = {"Math", "LN10"};
constexpr std::string_view k43[] = {"Math", "LN2"};
constexpr std::string_view k44[] = {"Math", "LOG10E"};
constexpr std::string_view k45[] = {"Math", "LOG2E"};
constexpr std::string_view k46[] = {"Math", "PI"};
constexpr std::string_view k47[] = {"Math", "SQRT1_2"};
constexpr std::string_view k48[] = {"Math", "SQRT2"};
constexpr std::string_view k49[] = {"Math", "abs"};
constexpr std::string_view k50[] = {"Math", "acos"};
constexpr std::string_view k51[] = {"Math", "acosh"};
constexpr std::string_view k52[] = {"Math", "asin"};
constexpr std::string_view k53[] = {"Math", "asinh"};
constexpr std::string_view k54[] = {"Math", "atan"};
constexpr std::string_view k55[] = {"Math", "atan2"};
constexpr std::string_view k56[] = {"Math", "atanh"};
constexpr std::string_view k57[] = {"Math", "cbrt"};
constexpr std::string_view k58[] = {"Math", "ceil"};
constexpr std::string_view k59[] = {"Math", "clz32"};
constexpr std::string_view k60[] = {"Math", "cos"};
constexpr std::string_view k61[] = {"Math", "cosh"};
constexpr std::string_view k62[] = {"Math", "exp"};
constexpr std::string_view k63[] = {"Math", "expm1"};
constexpr std::string_view k64[] = {"Math", "floor"};
constexpr std::string_view k65[] = {"Math", "fround"};
constexpr std::string_view k66[] = {"Math", "hypot"};
constexpr std::string_view k67[] = {"Math", "imul"};
// The last part "log" occurs twice among the dotted names, here and under console. Both share one
// lookup key, which is why the number of last parts is smaller than the number of dotted names: 95
// names end in 94 different words.
constexpr std::string_view k68[] = {"Math", "log"};
constexpr std::string_view k69[] = {"Math", "log10"};
constexpr std::string_view k70[] = {"Math", "log1p"};
constexpr std::string_view k71[] = {"Math", "log2"};
constexpr std::string_view k72[] = {"Math", "max"};
constexpr std::string_view k73[] = {"Math", "min"};
constexpr std::string_view k74[] = {"Math", "pow"};
constexpr std::string_view k75[] = {"Math", "random"};
constexpr std::string_view k76[] = {"Math", "round"};
constexpr std::string_view k77[] = {"Math", "sign"};
constexpr std::string_view k78[] = {"Math", "sin"};
constexpr std::string_view k79[] = {"Math", "sinh"};
constexpr std::string_view k80[] = {"Math", "sqrt"};
constexpr std::string_view k81[] = {"Math", "tan"};
constexpr std::string_view k82[] = {"Math", "tanh"};
constexpr std::string_view k83[] = {"Math", "trunc"};
// The plain names resume here and run up to unescape. They mix built-ins of the language, such as
// Map and parseInt, with globals supplied by the host, such as URL and setTimeout. No field
// separates the two, so a name is known or unknown in the same way whatever environment the
// examined program is meant for.
constexpr std::string_view k84[] = {"AbortController"};
constexpr std::string_view k85[] = {"AbortSignal"};
constexpr std::string_view k86[] = {"AggregateError"};
constexpr std::string_view k87[] = {"ArrayBuffer"};
constexpr std::string_view k88[] = {"BigInt"};
constexpr std::string_view k89[] = {"DataView"};
constexpr std::string_view k90[] = {"Date"};
constexpr std::string_view k91[] = {"Error"};
constexpr std::string_view k92[] = {"EvalError"};
constexpr std::string_view k93[] = {"Event"};
constexpr std::string_view k94[] = {"EventTarget"};
constexpr std::string_view k95[] = {"Float32Array"};
constexpr std::string_view k96[] = {"Float64Array"};
constexpr std::string_view k97[] = {"Int16Array"};
constexpr std::string_view k98[] = {"Int32Array"};
constexpr std::string_view k99[] = {"Int8Array"};
constexpr std::string_view k100[] = {"Intl"};
constexpr std::string_view k101[] = {"JSON"};
constexpr std::string_view k102[] = {"Map"};
constexpr std::string_view k103[] = {"MessageChannel"};
constexpr std::string_view k104[] = {"MessageEvent"};
constexpr std::string_view k105[] = {"MessagePort"};
constexpr std::string_view k106[] = {"Promise"};
constexpr std::string_view k107[] = {"Proxy"};
constexpr std::string_view k108[] = {"RangeError"};
constexpr std::string_view k109[] = {"ReferenceError"};
constexpr std::string_view k110[] = {"Reflect"};
constexpr std::string_view k111[] = {"Set"};
constexpr std::string_view k112[] = {"Symbol"};
constexpr std::string_view k113[] = {"SyntaxError"};
constexpr std::string_view k114[] = {"TextDecoder"};
constexpr std::string_view k115[] = {"TextEncoder"};
constexpr std::string_view k116[] = {"TypeError"};
constexpr std::string_view k117[] = {"URIError"};
constexpr std::string_view k118[] = {"URL"};
constexpr std::string_view k119[] = {"URLSearchParams"};
constexpr std::string_view k120[] = {"Uint16Array"};
constexpr std::string_view k121[] = {"Uint32Array"};
constexpr std::string_view k122[] = {"Uint8Array"};
constexpr std::string_view k123[] = {"Uint8ClampedArray"};
constexpr std::string_view k124[] = {"WeakMap"};
constexpr std::string_view k125[] = {"WeakSet"};
constexpr std::string_view k126[] = {"WebAssembly"};
constexpr std::string_view k127[] = {"clearInterval"};
constexpr std::string_view k128[] = {"clearTimeout"};
// The one-part entry for console has to stay although its methods are listed further down, for the
// same reason as with Object: those methods are filed under their last parts and do not make the
// bare word known.
constexpr std::string_view k129[] = {"console"};
constexpr std::string_view k130[] = {"decodeURI"};
constexpr std::string_view k131[] = {"decodeURIComponent"};
constexpr std::string_view k132[] = {"encodeURI"};
constexpr std::string_view k133[] = {"encodeURIComponent"};
constexpr std::string_view k134[] = {"escape"};
// Only the bare word is listed. A global reached through it, as in globalThis.Math, has no dotted
// key here, so dots("Math") returns null; a caller that wants the two spellings treated alike has
// to reduce one to the other before it asks.
constexpr std::string_view k135[] = {"globalThis"};
constexpr std::string_view k136[] = {"isFinite"};
constexpr std::string_view k137[] = {"isNaN"};
constexpr std::string_view k138[] = {"parseFloat"};
constexpr std::string_view k139[] = {"parseInt"};
constexpr std::string_view k140[] = {"queueMicrotask"};
constexpr std::string_view k141[] = {"setInterval"};
constexpr std::string_view k142[] = {"setTimeout"};
constexpr std::string_view k143[] = {"unescape"};
// Many of these method names are everyday words, among them clear, count, time and table. A
// property with such a name on an unrelated object therefore also gets a list back from dots, and
// it is the stored first part, console, that tells the two cases apart.
constexpr std::string_view k144[] = {"console", "assert"};
constexpr std::string_view k145[] = {"console", "clear"};
constexpr std::string_view k146[] = {"console", "count"};
constexpr std::string_view k147[] = {"console", "countReset"};
constexpr std::string_view k148[] = {"console", "debug"};
constexpr std::string_view k149[] = {"console", "dir"};
constexpr std::string_view k150[] = {"console", "dirxml"};
constexpr std::string_view k151[] = {"console", "error"};
constexpr std::string_view k152[] = {"console", "group"};
constexpr std::string_view k153[] = {"console", "groupCollapsed"};
constexpr std::string_view k154[] = {"console", "groupEnd"};
constexpr std::string_view k155[] = {"console", "info"};
// The second name ending in "log". In dots("log") it shares a group with Math.log, so the caller
// receives one list for both and must choose by the first part. Adding another name with a last
// part already in use grows such a group, while a new last part opens a group of its own.
constexpr std::string_view k156[] = {"console", "log"};
constexpr std::string_view k157[] = {"console", "table"};
constexpr std::string_view k158[] = {"console", "time"};
constexpr std::string_view k159[] = {"console", "timeEnd"};
constexpr std::string_view k160[] = {"console", "timeLog"};
constexpr std::string_view k161[] = {"console", "trace"};
constexpr std::string_view k162[] = {"console", "warn"};
// From here to the end of the arrays each name has one part again, and the names belong to the
// browser. They come in runs, first CSS, then SVG, then the remaining interfaces, then the
// lower-case members of the window object. The runs help only the reader: the code below tests the
// number of parts and never the position.
constexpr std::string_view k163[] = {"CSSAnimation"};
constexpr std::string_view k164[] = {"CSSFontFaceRule"};
constexpr std::string_view k165[] = {"CSSImportRule"};
constexpr std::string_view k166[] = {"CSSKeyframeRule"};
constexpr std::string_view k167[] = {"CSSKeyframesRule"};
constexpr std::string_view k168[] = {"CSSMediaRule"};
constexpr std::string_view k169[] = {"CSSNamespaceRule"};
constexpr std::string_view k170[] = {"CSSPageRule"};
constexpr std::string_view k171[] = {"CSSRule"};
constexpr std::string_view k172[] = {"CSSRuleList"};
constexpr std::string_view k173[] = {"CSSStyleDeclaration"};
constexpr std::string_view k174[] = {"CSSStyleRule"};
constexpr std::string_view k175[] = {"CSSStyleSheet"};
constexpr std::string_view k176[] = {"CSSSupportsRule"};
constexpr std::string_view k177[] = {"CSSTransition"};
// Within a run the names are in byte order, where capitals sort before small letters. That is why
// SVGSVGElement stands before SVGScriptElement, and SVGAnimateTransformElement before
// SVGAnimatedAngle. Keeping a new name in this order puts a repeated name right beside its twin,
// where it is easy to see.
constexpr std::string_view k178[] = {"SVGAElement"};
constexpr std::string_view k179[] = {"SVGAngle"};
constexpr std::string_view k180[] = {"SVGAnimateElement"};
constexpr std::string_view k181[] = {"SVGAnimateMotionElement"};
constexpr std::string_view k182[] = {"SVGAnimateTransformElement"};
constexpr std::string_view k183[] = {"SVGAnimatedAngle"};
constexpr std::string_view k184[] = {"SVGAnimatedBoolean"};
constexpr std::string_view k185[] = {"SVGAnimatedEnumeration"};
constexpr std::string_view k186[] = {"SVGAnimatedInteger"};
constexpr std::string_view k187[] = {"SVGAnimatedLength"};
constexpr std::string_view k188[] = {"SVGAnimatedLengthList"};
constexpr std::string_view k189[] = {"SVGAnimatedNumber"};
constexpr std::string_view k190[] = {"SVGAnimatedNumberList"};
constexpr std::string_view k191[] = {"SVGAnimatedPreserveAspectRatio"};
constexpr std::string_view k192[] = {"SVGAnimatedRect"};
constexpr std::string_view k193[] = {"SVGAnimatedString"};
constexpr std::string_view k194[] = {"SVGAnimatedTransformList"};
constexpr std::string_view k195[] = {"SVGAnimationElement"};
constexpr std::string_view k196[] = {"SVGCircleElement"};
constexpr std::string_view k197[] = {"SVGClipPathElement"};
constexpr std::string_view k198[] = {"SVGComponentTransferFunctionElement"};
constexpr std::string_view k199[] = {"SVGDefsElement"};
constexpr std::string_view k200[] = {"SVGDescElement"};
constexpr std::string_view k201[] = {"SVGElement"};
constexpr std::string_view k202[] = {"SVGEllipseElement"};
constexpr std::string_view k203[] = {"SVGFEBlendElement"};
constexpr std::string_view k204[] = {"SVGFEColorMatrixElement"};
constexpr std::string_view k205[] = {"SVGFEComponentTransferElement"};
constexpr std::string_view k206[] = {"SVGFECompositeElement"};
constexpr std::string_view k207[] = {"SVGFEConvolveMatrixElement"};
constexpr std::string_view k208[] = {"SVGFEDiffuseLightingElement"};
constexpr std::string_view k209[] = {"SVGFEDisplacementMapElement"};
constexpr std::string_view k210[] = {"SVGFEDistantLightElement"};
constexpr std::string_view k211[] = {"SVGFEDropShadowElement"};
constexpr std::string_view k212[] = {"SVGFEFloodElement"};
constexpr std::string_view k213[] = {"SVGFEFuncAElement"};
constexpr std::string_view k214[] = {"SVGFEFuncBElement"};
constexpr std::string_view k215[] = {"SVGFEFuncGElement"};
constexpr std::string_view k216[] = {"SVGFEFuncRElement"};
constexpr std::string_view k217[] = {"SVGFEGaussianBlurElement"};
constexpr std::string_view k218[] = {"SVGFEImageElement"};
constexpr std::string_view k219[] = {"SVGFEMergeElement"};
constexpr std::string_view k220[] = {"SVGFEMergeNodeElement"};
constexpr std::string_view k221[] = {"SVGFEMorphologyElement"};
constexpr std::string_view k222[] = {"SVGFEOffsetElement"};
constexpr std::string_view k223[] = {"SVGFEPointLightElement"};
constexpr std::string_view k224[] = {"SVGFESpecularLightingElement"};
constexpr std::string_view k225[] = {"SVGFESpotLightElement"};
constexpr std::string_view k226[] = {"SVGFETileElement"};
constexpr std::string_view k227[] = {"SVGFETurbulenceElement"};
constexpr std::string_view k228[] = {"SVGFilterElement"};
constexpr std::string_view k229[] = {"SVGForeignObjectElement"};
constexpr std::string_view k230[] = {"SVGGElement"};
constexpr std::string_view k231[] = {"SVGGeometryElement"};
constexpr std::string_view k232[] = {"SVGGradientElement"};
constexpr std::string_view k233[] = {"SVGGraphicsElement"};
constexpr std::string_view k234[] = {"SVGImageElement"};
constexpr std::string_view k235[] = {"SVGLength"};
constexpr std::string_view k236[] = {"SVGLengthList"};
constexpr std::string_view k237[] = {"SVGLineElement"};
constexpr std::string_view k238[] = {"SVGLinearGradientElement"};
constexpr std::string_view k239[] = {"SVGMPathElement"};
constexpr std::string_view k240[] = {"SVGMarkerElement"};
constexpr std::string_view k241[] = {"SVGMaskElement"};
constexpr std::string_view k242[] = {"SVGMatrix"};
constexpr std::string_view k243[] = {"SVGMetadataElement"};
constexpr std::string_view k244[] = {"SVGNumber"};
constexpr std::string_view k245[] = {"SVGNumberList"};
constexpr std::string_view k246[] = {"SVGPathElement"};
constexpr std::string_view k247[] = {"SVGPatternElement"};
constexpr std::string_view k248[] = {"SVGPoint"};
constexpr std::string_view k249[] = {"SVGPointList"};
constexpr std::string_view k250[] = {"SVGPolygonElement"};
constexpr std::string_view k251[] = {"SVGPolylineElement"};
constexpr std::string_view k252[] = {"SVGPreserveAspectRatio"};
constexpr std::string_view k253[] = {"SVGRadialGradientElement"};
constexpr std::string_view k254[] = {"SVGRect"};
constexpr std::string_view k255[] = {"SVGRectElement"};
constexpr std::string_view k256[] = {"SVGSVGElement"};
constexpr std::string_view k257[] = {"SVGScriptElement"};
constexpr std::string_view k258[] = {"SVGSetElement"};
constexpr std::string_view k259[] = {"SVGStopElement"};
constexpr std::string_view k260[] = {"SVGStringList"};
constexpr std::string_view k261[] = {"SVGStyleElement"};
constexpr std::string_view k262[] = {"SVGSwitchElement"};
constexpr std::string_view k263[] = {"SVGSymbolElement"};
constexpr std::string_view k264[] = {"SVGTSpanElement"};
constexpr std::string_view k265[] = {"SVGTextContentElement"};
constexpr std::string_view k266[] = {"SVGTextElement"};
constexpr std::string_view k267[] = {"SVGTextPathElement"};
constexpr std::string_view k268[] = {"SVGTextPositioningElement"};
constexpr std::string_view k269[] = {"SVGTitleElement"};
constexpr std::string_view k270[] = {"SVGTransform"};
constexpr std::string_view k271[] = {"SVGTransformList"};
constexpr std::string_view k272[] = {"SVGUnitTypes"};
constexpr std::string_view k273[] = {"SVGUseElement"};
constexpr std::string_view k274[] = {"SVGViewElement"};
// The general browser interfaces start here, in the same byte order, so CDATASection and CSS come
// before CanvasGradient. Their constructors are global variables in a browser, which is why the
// bare word is the key. Members reached through them, such as a method on Node.prototype, are not
// listed and get no match from this list by way of their interface.
constexpr std::string_view k275[] = {"AnalyserNode"};
constexpr std::string_view k276[] = {"Animation"};
constexpr std::string_view k277[] = {"AnimationEffect"};
constexpr std::string_view k278[] = {"AnimationEvent"};
constexpr std::string_view k279[] = {"AnimationPlaybackEvent"};
constexpr std::string_view k280[] = {"AnimationTimeline"};
constexpr std::string_view k281[] = {"Attr"};
constexpr std::string_view k282[] = {"Audio"};
constexpr std::string_view k283[] = {"AudioBuffer"};
constexpr std::string_view k284[] = {"AudioBufferSourceNode"};
constexpr std::string_view k285[] = {"AudioDestinationNode"};
constexpr std::string_view k286[] = {"AudioListener"};
constexpr std::string_view k287[] = {"AudioNode"};
constexpr std::string_view k288[] = {"AudioParam"};
constexpr std::string_view k289[] = {"AudioProcessingEvent"};
constexpr std::string_view k290[] = {"AudioScheduledSourceNode"};
constexpr std::string_view k291[] = {"BarProp"};
constexpr std::string_view k292[] = {"BeforeUnloadEvent"};
constexpr std::string_view k293[] = {"BiquadFilterNode"};
constexpr std::string_view k294[] = {"Blob"};
constexpr std::string_view k295[] = {"BlobEvent"};
constexpr std::string_view k296[] = {"ByteLengthQueuingStrategy"};
constexpr std::string_view k297[] = {"CDATASection"};
constexpr std::string_view k298[] = {"CSS"};
constexpr std::string_view k299[] = {"CanvasGradient"};
constexpr std::string_view k300[] = {"CanvasPattern"};
constexpr std::string_view k301[] = {"CanvasRenderingContext2D"};
constexpr std::string_view k302[] = {"ChannelMergerNode"};
constexpr std::string_view k303[] = {"ChannelSplitterNode"};
constexpr std::string_view k304[] = {"CharacterData"};
constexpr std::string_view k305[] = {"ClipboardEvent"};
constexpr std::string_view k306[] = {"CloseEvent"};
constexpr std::string_view k307[] = {"Comment"};
constexpr std::string_view k308[] = {"CompositionEvent"};
constexpr std::string_view k309[] = {"ConvolverNode"};
constexpr std::string_view k310[] = {"CountQueuingStrategy"};
constexpr std::string_view k311[] = {"Crypto"};
constexpr std::string_view k312[] = {"CustomElementRegistry"};
constexpr std::string_view k313[] = {"CustomEvent"};
constexpr std::string_view k314[] = {"DOMException"};
constexpr std::string_view k315[] = {"DOMImplementation"};
constexpr std::string_view k316[] = {"DOMMatrix"};
constexpr std::string_view k317[] = {"DOMMatrixReadOnly"};
constexpr std::string_view k318[] = {"DOMParser"};
constexpr std::string_view k319[] = {"DOMPoint"};
constexpr std::string_view k320[] = {"DOMPointReadOnly"};
constexpr std::string_view k321[] = {"DOMQuad"};
constexpr std::string_view k322[] = {"DOMRect"};
constexpr std::string_view k323[] = {"DOMRectList"};
constexpr std::string_view k324[] = {"DOMRectReadOnly"};
constexpr std::string_view k325[] = {"DOMStringList"};
constexpr std::string_view k326[] = {"DOMStringMap"};
constexpr std::string_view k327[] = {"DOMTokenList"};
constexpr std::string_view k328[] = {"DataTransfer"};
constexpr std::string_view k329[] = {"DataTransferItem"};
constexpr std::string_view k330[] = {"DataTransferItemList"};
constexpr std::string_view k331[] = {"DelayNode"};
constexpr std::string_view k332[] = {"Document"};
constexpr std::string_view k333[] = {"DocumentFragment"};
constexpr std::string_view k334[] = {"DocumentTimeline"};
constexpr std::string_view k335[] = {"DocumentType"};
constexpr std::string_view k336[] = {"DragEvent"};
constexpr std::string_view k337[] = {"DynamicsCompressorNode"};
constexpr std::string_view k338[] = {"Element"};
constexpr std::string_view k339[] = {"ErrorEvent"};
constexpr std::string_view k340[] = {"EventSource"};
constexpr std::string_view k341[] = {"File"};
constexpr std::string_view k342[] = {"FileList"};
constexpr std::string_view k343[] = {"FileReader"};
constexpr std::string_view k344[] = {"FocusEvent"};
constexpr std::string_view k345[] = {"FontFace"};
constexpr std::string_view k346[] = {"FormData"};
constexpr std::string_view k347[] = {"GainNode"};
constexpr std::string_view k348[] = {"Gamepad"};
constexpr std::string_view k349[] = {"GamepadButton"};
constexpr std::string_view k350[] = {"GamepadEvent"};
constexpr std::string_view k351[] = {"Geolocation"};
constexpr std::string_view k352[] = {"GeolocationPositionError"};
constexpr std::string_view k353[] = {"HTMLAllCollection"};
constexpr std::string_view k354[] = {"HTMLAnchorElement"};
constexpr std::string_view k355[] = {"HTMLAreaElement"};
constexpr std::string_view k356[] = {"HTMLAudioElement"};
constexpr std::string_view k357[] = {"HTMLBRElement"};
constexpr std::string_view k358[] = {"HTMLBaseElement"};
constexpr std::string_view k359[] = {"HTMLBodyElement"};
constexpr std::string_view k360[] = {"HTMLButtonElement"};
constexpr std::string_view k361[] = {"HTMLCanvasElement"};
constexpr std::string_view k362[] = {"HTMLCollection"};
constexpr std::string_view k363[] = {"HTMLDListElement"};
constexpr std::string_view k364[] = {"HTMLDataElement"};
constexpr std::string_view k365[] = {"HTMLDataListElement"};
constexpr std::string_view k366[] = {"HTMLDetailsElement"};
constexpr std::string_view k367[] = {"HTMLDirectoryElement"};
constexpr std::string_view k368[] = {"HTMLDivElement"};
constexpr std::string_view k369[] = {"HTMLDocument"};
constexpr std::string_view k370[] = {"HTMLElement"};
constexpr std::string_view k371[] = {"HTMLEmbedElement"};
constexpr std::string_view k372[] = {"HTMLFieldSetElement"};
constexpr std::string_view k373[] = {"HTMLFontElement"};
constexpr std::string_view k374[] = {"HTMLFormControlsCollection"};
constexpr std::string_view k375[] = {"HTMLFormElement"};
constexpr std::string_view k376[] = {"HTMLFrameElement"};
constexpr std::string_view k377[] = {"HTMLFrameSetElement"};
constexpr std::string_view k378[] = {"HTMLHRElement"};
constexpr std::string_view k379[] = {"HTMLHeadElement"};
constexpr std::string_view k380[] = {"HTMLHeadingElement"};
constexpr std::string_view k381[] = {"HTMLHtmlElement"};
constexpr std::string_view k382[] = {"HTMLIFrameElement"};
constexpr std::string_view k383[] = {"HTMLImageElement"};
constexpr std::string_view k384[] = {"HTMLInputElement"};
constexpr std::string_view k385[] = {"HTMLLIElement"};
constexpr std::string_view k386[] = {"HTMLLabelElement"};
constexpr std::string_view k387[] = {"HTMLLegendElement"};
constexpr std::string_view k388[] = {"HTMLLinkElement"};
constexpr std::string_view k389[] = {"HTMLMapElement"};
constexpr std::string_view k390[] = {"HTMLMarqueeElement"};
constexpr std::string_view k391[] = {"HTMLMediaElement"};
constexpr std::string_view k392[] = {"HTMLMenuElement"};
constexpr std::string_view k393[] = {"HTMLMetaElement"};
constexpr std::string_view k394[] = {"HTMLMeterElement"};
constexpr std::string_view k395[] = {"HTMLModElement"};
constexpr std::string_view k396[] = {"HTMLOListElement"};
constexpr std::string_view k397[] = {"HTMLObjectElement"};
constexpr std::string_view k398[] = {"HTMLOptGroupElement"};
constexpr std::string_view k399[] = {"HTMLOptionElement"};
constexpr std::string_view k400[] = {"HTMLOptionsCollection"};
constexpr std::string_view k401[] = {"HTMLOutputElement"};
constexpr std::string_view k402[] = {"HTMLParagraphElement"};
constexpr std::string_view k403[] = {"HTMLParamElement"};
constexpr std::string_view k404[] = {"HTMLPictureElement"};
constexpr std::string_view k405[] = {"HTMLPreElement"};
constexpr std::string_view k406[] = {"HTMLProgressElement"};
constexpr std::string_view k407[] = {"HTMLQuoteElement"};
constexpr std::string_view k408[] = {"HTMLScriptElement"};
constexpr std::string_view k409[] = {"HTMLSelectElement"};
constexpr std::string_view k410[] = {"HTMLSlotElement"};
constexpr std::string_view k411[] = {"HTMLSourceElement"};
constexpr std::string_view k412[] = {"HTMLSpanElement"};
constexpr std::string_view k413[] = {"HTMLStyleElement"};
constexpr std::string_view k414[] = {"HTMLTableCaptionElement"};
constexpr std::string_view k415[] = {"HTMLTableCellElement"};
constexpr std::string_view k416[] = {"HTMLTableColElement"};
constexpr std::string_view k417[] = {"HTMLTableElement"};
constexpr std::string_view k418[] = {"HTMLTableRowElement"};
constexpr std::string_view k419[] = {"HTMLTableSectionElement"};
constexpr std::string_view k420[] = {"HTMLTemplateElement"};
constexpr std::string_view k421[] = {"HTMLTextAreaElement"};
constexpr std::string_view k422[] = {"HTMLTimeElement"};
constexpr std::string_view k423[] = {"HTMLTitleElement"};
constexpr std::string_view k424[] = {"HTMLTrackElement"};
constexpr std::string_view k425[] = {"HTMLUListElement"};
constexpr std::string_view k426[] = {"HTMLUnknownElement"};
constexpr std::string_view k427[] = {"HTMLVideoElement"};
constexpr std::string_view k428[] = {"HashChangeEvent"};
constexpr std::string_view k429[] = {"Headers"};
constexpr std::string_view k430[] = {"History"};
constexpr std::string_view k431[] = {"IDBCursor"};
constexpr std::string_view k432[] = {"IDBCursorWithValue"};
constexpr std::string_view k433[] = {"IDBDatabase"};
constexpr std::string_view k434[] = {"IDBFactory"};
constexpr std::string_view k435[] = {"IDBIndex"};
constexpr std::string_view k436[] = {"IDBKeyRange"};
constexpr std::string_view k437[] = {"IDBObjectStore"};
constexpr std::string_view k438[] = {"IDBOpenDBRequest"};
constexpr std::string_view k439[] = {"IDBRequest"};
constexpr std::string_view k440[] = {"IDBTransaction"};
constexpr std::string_view k441[] = {"IDBVersionChangeEvent"};
constexpr std::string_view k442[] = {"Image"};
constexpr std::string_view k443[] = {"ImageData"};
constexpr std::string_view k444[] = {"InputEvent"};
constexpr std::string_view k445[] = {"IntersectionObserver"};
constexpr std::string_view k446[] = {"IntersectionObserverEntry"};
constexpr std::string_view k447[] = {"KeyboardEvent"};
constexpr std::string_view k448[] = {"KeyframeEffect"};
constexpr std::string_view k449[] = {"Location"};
constexpr std::string_view k450[] = {"MediaCapabilities"};
constexpr std::string_view k451[] = {"MediaElementAudioSourceNode"};
constexpr std::string_view k452[] = {"MediaEncryptedEvent"};
constexpr std::string_view k453[] = {"MediaError"};
constexpr std::string_view k454[] = {"MediaList"};
constexpr std::string_view k455[] = {"MediaQueryList"};
constexpr std::string_view k456[] = {"MediaQueryListEvent"};
constexpr std::string_view k457[] = {"MediaRecorder"};
constexpr std::string_view k458[] = {"MediaSource"};
constexpr std::string_view k459[] = {"MediaStream"};
constexpr std::string_view k460[] = {"MediaStreamAudioDestinationNode"};
constexpr std::string_view k461[] = {"MediaStreamAudioSourceNode"};
constexpr std::string_view k462[] = {"MediaStreamTrack"};
constexpr std::string_view k463[] = {"MediaStreamTrackEvent"};
constexpr std::string_view k464[] = {"MimeType"};
constexpr std::string_view k465[] = {"MimeTypeArray"};
constexpr std::string_view k466[] = {"MouseEvent"};
constexpr std::string_view k467[] = {"MutationEvent"};
constexpr std::string_view k468[] = {"MutationObserver"};
constexpr std::string_view k469[] = {"MutationRecord"};
constexpr std::string_view k470[] = {"NamedNodeMap"};
constexpr std::string_view k471[] = {"Navigator"};
constexpr std::string_view k472[] = {"Node"};
constexpr std::string_view k473[] = {"NodeFilter"};
constexpr std::string_view k474[] = {"NodeIterator"};
constexpr std::string_view k475[] = {"NodeList"};
constexpr std::string_view k476[] = {"Notification"};
constexpr std::string_view k477[] = {"OfflineAudioCompletionEvent"};
constexpr std::string_view k478[] = {"Option"};
constexpr std::string_view k479[] = {"OscillatorNode"};
constexpr std::string_view k480[] = {"PageTransitionEvent"};
constexpr std::string_view k481[] = {"Path2D"};
constexpr std::string_view k482[] = {"Performance"};
constexpr std::string_view k483[] = {"PerformanceEntry"};
constexpr std::string_view k484[] = {"PerformanceMark"};
constexpr std::string_view k485[] = {"PerformanceMeasure"};
constexpr std::string_view k486[] = {"PerformanceNavigation"};
constexpr std::string_view k487[] = {"PerformanceObserver"};
constexpr std::string_view k488[] = {"PerformanceObserverEntryList"};
constexpr std::string_view k489[] = {"PerformanceResourceTiming"};
constexpr std::string_view k490[] = {"PerformanceTiming"};
constexpr std::string_view k491[] = {"PeriodicWave"};
constexpr std::string_view k492[] = {"Plugin"};
constexpr std::string_view k493[] = {"PluginArray"};
constexpr std::string_view k494[] = {"PointerEvent"};
constexpr std::string_view k495[] = {"PopStateEvent"};
constexpr std::string_view k496[] = {"ProcessingInstruction"};
constexpr std::string_view k497[] = {"ProgressEvent"};
constexpr std::string_view k498[] = {"PromiseRejectionEvent"};
constexpr std::string_view k499[] = {"RTCCertificate"};
constexpr std::string_view k500[] = {"RTCDTMFSender"};
constexpr std::string_view k501[] = {"RTCDTMFToneChangeEvent"};
constexpr std::string_view k502[] = {"RTCDataChannel"};
constexpr std::string_view k503[] = {"RTCDataChannelEvent"};
constexpr std::string_view k504[] = {"RTCIceCandidate"};
constexpr std::string_view k505[] = {"RTCPeerConnection"};
constexpr std::string_view k506[] = {"RTCPeerConnectionIceEvent"};
constexpr std::string_view k507[] = {"RTCRtpReceiver"};
constexpr std::string_view k508[] = {"RTCRtpSender"};
constexpr std::string_view k509[] = {"RTCRtpTransceiver"};
constexpr std::string_view k510[] = {"RTCSessionDescription"};
constexpr std::string_view k511[] = {"RTCStatsReport"};
constexpr std::string_view k512[] = {"RTCTrackEvent"};
constexpr std::string_view k513[] = {"RadioNodeList"};
constexpr std::string_view k514[] = {"Range"};
constexpr std::string_view k515[] = {"ReadableStream"};
constexpr std::string_view k516[] = {"Request"};
constexpr std::string_view k517[] = {"ResizeObserver"};
constexpr std::string_view k518[] = {"ResizeObserverEntry"};
constexpr std::string_view k519[] = {"Response"};
constexpr std::string_view k520[] = {"Screen"};
constexpr std::string_view k521[] = {"ScriptProcessorNode"};
constexpr std::string_view k522[] = {"SecurityPolicyViolationEvent"};
constexpr std::string_view k523[] = {"Selection"};
constexpr std::string_view k524[] = {"ShadowRoot"};
constexpr std::string_view k525[] = {"SourceBuffer"};
constexpr std::string_view k526[] = {"SourceBufferList"};
constexpr std::string_view k527[] = {"SpeechSynthesisEvent"};
constexpr std::string_view k528[] = {"SpeechSynthesisUtterance"};
constexpr std::string_view k529[] = {"StaticRange"};
constexpr std::string_view k530[] = {"Storage"};
constexpr std::string_view k531[] = {"StorageEvent"};
constexpr std::string_view k532[] = {"StyleSheet"};
constexpr std::string_view k533[] = {"StyleSheetList"};
constexpr std::string_view k534[] = {"Text"};
constexpr std::string_view k535[] = {"TextMetrics"};
constexpr std::string_view k536[] = {"TextTrack"};
constexpr std::string_view k537[] = {"TextTrackCue"};
constexpr std::string_view k538[] = {"TextTrackCueList"};
constexpr std::string_view k539[] = {"TextTrackList"};
constexpr std::string_view k540[] = {"TimeRanges"};
constexpr std::string_view k541[] = {"TrackEvent"};
constexpr std::string_view k542[] = {"TransitionEvent"};
constexpr std::string_view k543[] = {"TreeWalker"};
constexpr std::string_view k544[] = {"UIEvent"};
constexpr std::string_view k545[] = {"VTTCue"};
constexpr std::string_view k546[] = {"ValidityState"};
constexpr std::string_view k547[] = {"VisualViewport"};
constexpr std::string_view k548[] = {"WaveShaperNode"};
constexpr std::string_view k549[] = {"WebGLActiveInfo"};
constexpr std::string_view k550[] = {"WebGLBuffer"};
constexpr std::string_view k551[] = {"WebGLContextEvent"};
constexpr std::string_view k552[] = {"WebGLFramebuffer"};
constexpr std::string_view k553[] = {"WebGLProgram"};
constexpr std::string_view k554[] = {"WebGLQuery"};
constexpr std::string_view k555[] = {"WebGLRenderbuffer"};
constexpr std::string_view k556[] = {"WebGLRenderingContext"};
constexpr std::string_view k557[] = {"WebGLSampler"};
constexpr std::string_view k558[] = {"WebGLShader"};
constexpr std::string_view k559[] = {"WebGLShaderPrecisionFormat"};
constexpr std::string_view k560[] = {"WebGLSync"};
constexpr std::string_view k561[] = {"WebGLTexture"};
constexpr std::string_view k562[] = {"WebGLUniformLocation"};
constexpr std::string_view k563[] = {"WebKitCSSMatrix"};
constexpr std::string_view k564[] = {"WebSocket"};
constexpr std::string_view k565[] = {"WheelEvent"};
constexpr std::string_view k566[] = {"Window"};
constexpr std::string_view k567[] = {"Worker"};
constexpr std::string_view k568[] = {"XMLDocument"};
constexpr std::string_view k569[] = {"XMLHttpRequest"};
constexpr std::string_view k570[] = {"XMLHttpRequestEventTarget"};
constexpr std::string_view k571[] = {"XMLHttpRequestUpload"};
constexpr std::string_view k572[] = {"XMLSerializer"};
constexpr std::string_view k573[] = {"XPathEvaluator"};
constexpr std::string_view k574[] = {"XPathExpression"};
constexpr std::string_view k575[] = {"XPathResult"};
constexpr std::string_view k576[] = {"XSLTProcessor"};
// The lower-case names that follow are members of the browser's window object. Since that object
// is also the global scope, each can be written without a prefix, and it is this bare form that is
// stored. The form window.alert is not a dotted key here, so dots("alert") returns null.
constexpr std::string_view k577[] = {"alert"};
constexpr std::string_view k578[] = {"atob"};
constexpr std::string_view k579[] = {"blur"};
constexpr std::string_view k580[] = {"btoa"};
constexpr std::string_view k581[] = {"cancelAnimationFrame"};
constexpr std::string_view k582[] = {"captureEvents"};
constexpr std::string_view k583[] = {"close"};
constexpr std::string_view k584[] = {"closed"};
constexpr std::string_view k585[] = {"confirm"};
constexpr std::string_view k586[] = {"customElements"};
constexpr std::string_view k587[] = {"devicePixelRatio"};
// Case matters: document is the page object and Document, listed further up, is its interface. The
// same pairing holds for Event and event, History and history, Location and location, Navigator
// and navigator, Performance and performance, Screen and screen, and Window and window. Folding
// the case of a name before a lookup would merge entries that stand for different things.
constexpr std::string_view k588[] = {"document"};
constexpr std::string_view k589[] = {"event"};
constexpr std::string_view k590[] = {"fetch"};
constexpr std::string_view k591[] = {"find"};
constexpr std::string_view k592[] = {"focus"};
constexpr std::string_view k593[] = {"frameElement"};
constexpr std::string_view k594[] = {"frames"};
constexpr std::string_view k595[] = {"getComputedStyle"};
constexpr std::string_view k596[] = {"getSelection"};
constexpr std::string_view k597[] = {"history"};
constexpr std::string_view k598[] = {"indexedDB"};
constexpr std::string_view k599[] = {"isSecureContext"};
// Words like length, name, status and top are browser globals but also common names for a
// program's own variables. A lookup receives only the spelling, so it cannot tell which is meant;
// whether the word refers to the global or to a local declaration has to be settled by the caller
// from its knowledge of scope.
constexpr std::string_view k600[] = {"length"};
constexpr std::string_view k601[] = {"location"};
constexpr std::string_view k602[] = {"locationbar"};
constexpr std::string_view k603[] = {"matchMedia"};
constexpr std::string_view k604[] = {"menubar"};
constexpr std::string_view k605[] = {"moveBy"};
constexpr std::string_view k606[] = {"moveTo"};
constexpr std::string_view k607[] = {"name"};
constexpr std::string_view k608[] = {"navigator"};
// The run of event handler properties goes from onabort to onwheel, 92 names in all. Each is
// spelled out rather than recognised by its "on" prefix, so an unlisted handler, or a program's
// own global such as onready, is not taken for a known name.
constexpr std::string_view k609[] = {"onabort"};
constexpr std::string_view k610[] = {"onafterprint"};
constexpr std::string_view k611[] = {"onanimationend"};
constexpr std::string_view k612[] = {"onanimationiteration"};
constexpr std::string_view k613[] = {"onanimationstart"};
constexpr std::string_view k614[] = {"onbeforeprint"};
constexpr std::string_view k615[] = {"onbeforeunload"};
constexpr std::string_view k616[] = {"onblur"};
constexpr std::string_view k617[] = {"oncanplay"};
constexpr std::string_view k618[] = {"oncanplaythrough"};
constexpr std::string_view k619[] = {"onchange"};
constexpr std::string_view k620[] = {"onclick"};
constexpr std::string_view k621[] = {"oncontextmenu"};
constexpr std::string_view k622[] = {"oncuechange"};
constexpr std::string_view k623[] = {"ondblclick"};
constexpr std::string_view k624[] = {"ondrag"};
constexpr std::string_view k625[] = {"ondragend"};
constexpr std::string_view k626[] = {"ondragenter"};
constexpr std::string_view k627[] = {"ondragleave"};
constexpr std::string_view k628[] = {"ondragover"};
constexpr std::string_view k629[] = {"ondragstart"};
constexpr std::string_view k630[] = {"ondrop"};
constexpr std::string_view k631[] = {"ondurationchange"};
constexpr std::string_view k632[] = {"onemptied"};
constexpr std::string_view k633[] = {"onended"};
constexpr std::string_view k634[] = {"onerror"};
constexpr std::string_view k635[] = {"onfocus"};
constexpr std::string_view k636[] = {"ongotpointercapture"};
constexpr std::string_view k637[] = {"onhashchange"};
constexpr std::string_view k638[] = {"oninput"};
constexpr std::string_view k639[] = {"oninvalid"};
constexpr std::string_view k640[] = {"onkeydown"};
constexpr std::string_view k641[] = {"onkeypress"};
constexpr std::string_view k642[] = {"onkeyup"};
constexpr std::string_view k643[] = {"onlanguagechange"};
constexpr std::string_view k644[] = {"onload"};
constexpr std::string_view k645[] = {"onloadeddata"};
constexpr std::string_view k646[] = {"onloadedmetadata"};
constexpr std::string_view k647[] = {"onloadstart"};
constexpr std::string_view k648[] = {"onlostpointercapture"};
constexpr std::string_view k649[] = {"onmessage"};
constexpr std::string_view k650[] = {"onmousedown"};
constexpr std::string_view k651[] = {"onmouseenter"};
constexpr std::string_view k652[] = {"onmouseleave"};
constexpr std::string_view k653[] = {"onmousemove"};
constexpr std::string_view k654[] = {"onmouseout"};
constexpr std::string_view k655[] = {"onmouseover"};
constexpr std::string_view k656[] = {"onmouseup"};
constexpr std::string_view k657[] = {"onoffline"};
constexpr std::string_view k658[] = {"ononline"};
constexpr std::string_view k659[] = {"onpagehide"};
constexpr std::string_view k660[] = {"onpageshow"};
constexpr std::string_view k661[] = {"onpause"};
constexpr std::string_view k662[] = {"onplay"};
constexpr std::string_view k663[] = {"onplaying"};
constexpr std::string_view k664[] = {"onpointercancel"};
constexpr std::string_view k665[] = {"onpointerdown"};
constexpr std::string_view k666[] = {"onpointerenter"};
constexpr std::string_view k667[] = {"onpointerleave"};
constexpr std::string_view k668[] = {"onpointermove"};
constexpr std::string_view k669[] = {"onpointerout"};
constexpr std::string_view k670[] = {"onpointerover"};
constexpr std::string_view k671[] = {"onpointerup"};
constexpr std::string_view k672[] = {"onpopstate"};
constexpr std::string_view k673[] = {"onprogress"};
constexpr std::string_view k674[] = {"onratechange"};
constexpr std::string_view k675[] = {"onrejectionhandled"};
constexpr std::string_view k676[] = {"onreset"};
constexpr std::string_view k677[] = {"onresize"};
constexpr std::string_view k678[] = {"onscroll"};
constexpr std::string_view k679[] = {"onseeked"};
constexpr std::string_view k680[] = {"onseeking"};
constexpr std::string_view k681[] = {"onselect"};
constexpr std::string_view k682[] = {"onstalled"};
constexpr std::string_view k683[] = {"onstorage"};
constexpr std::string_view k684[] = {"onsubmit"};
constexpr std::string_view k685[] = {"onsuspend"};
constexpr std::string_view k686[] = {"ontimeupdate"};
constexpr std::string_view k687[] = {"ontoggle"};
constexpr std::string_view k688[] = {"ontransitioncancel"};
constexpr std::string_view k689[] = {"ontransitionend"};
constexpr std::string_view k690[] = {"ontransitionrun"};
constexpr std::string_view k691[] = {"ontransitionstart"};
constexpr std::string_view k692[] = {"onunhandledrejection"};
constexpr std::string_view k693[] = {"onunload"};
constexpr std::string_view k694[] = {"onvolumechange"};
constexpr std::string_view k695[] = {"onwaiting"};
constexpr std::string_view k696[] = {"onwebkitanimationend"};
constexpr std::string_view k697[] = {"onwebkitanimationiteration"};
constexpr std::string_view k698[] = {"onwebkitanimationstart"};
constexpr std::string_view k699[] = {"onwebkittransitionend"};
constexpr std::string_view k700[] = {"onwheel"};
// The remaining window members follow in the same order. Some are functions, such as open and
// print, and some are values, such as outerWidth and origin; as with Math, the key holds the name
// alone and leaves that difference out.
constexpr std::string_view k701[] = {"open"};
constexpr std::string_view k702[] = {"opener"};
constexpr std::string_view k703[] = {"origin"};
constexpr std::string_view k704[] = {"outerHeight"};
constexpr std::string_view k705[] = {"outerWidth"};
constexpr std::string_view k706[] = {"parent"};
constexpr std::string_view k707[] = {"performance"};
constexpr std::string_view k708[] = {"personalbar"};
constexpr std::string_view k709[] = {"postMessage"};
constexpr std::string_view k710[] = {"print"};
constexpr std::string_view k711[] = {"prompt"};
constexpr std::string_view k712[] = {"releaseEvents"};
constexpr std::string_view k713[] = {"requestAnimationFrame"};
constexpr std::string_view k714[] = {"resizeBy"};
constexpr std::string_view k715[] = {"resizeTo"};
constexpr std::string_view k716[] = {"screen"};
constexpr std::string_view k717[] = {"screenLeft"};
constexpr std::string_view k718[] = {"screenTop"};
constexpr std::string_view k719[] = {"screenX"};
constexpr std::string_view k720[] = {"screenY"};
constexpr std::string_view k721[] = {"scroll"};
constexpr std::string_view k722[] = {"scrollBy"};
constexpr std::string_view k723[] = {"scrollTo"};
constexpr std::string_view k724[] = {"scrollbars"};
constexpr std::string_view k725[] = {"self"};
constexpr std::string_view k726[] = {"speechSynthesis"};
constexpr std::string_view k727[] = {"status"};
constexpr std::string_view k728[] = {"statusbar"};
constexpr std::string_view k729[] = {"stop"};
constexpr std::string_view k730[] = {"toolbar"};
constexpr std::string_view k731[] = {"top"};
constexpr std::string_view k732[] = {"webkitURL"};
// The last key. A new name needs two edits: an array like this one and a matching row in the list
// that follows. With the array alone the name compiles but never reaches a table, whereas the
// sizes, tables and filters all adjust by themselves once the row is there.
constexpr std::string_view k733[] = {"window"};

// Each row turns an array into a span whose length comes from the array's type, so k0 gives a span
// of 1, k8 of 2 and k29 of 3. This list is the single source for all that follows, and every later
// step walks it from front to back. The spans own nothing; they refer to the arrays above, whose
// views in turn refer to string literals, and all of these last as long as the program.
constexpr std::span<const std::string_view> kGlobalDefinesKey[] = {
    k0,
    k1,
    k2,
    k3,
    k4,
    k5,
    k6,
    k7,
    k8,
    k9,
    k10,
    k11,
    k12,
    k13,
    k14,
    k15,
    k16,
    k17,
    k18,
    k19,
    k20,
    k21,
    k22,
    k23,
    k24,
    k25,
    k26,
    k27,
    k28,
    k29,
    k30,
    k31,
    k32,
    k33,
    k34,
    k35,
    k36,
    k37,
    k38,
    k39,
    k40,
    k41,
    k42,
    k43,
    k44,
    k45,
    k46,
    k47,
    k48,
    k49,
    k50,
    k51,
    k52,
    k53,
    k54,
    k55,
    k56,
    k57,
    k58,
    k59,
    k60,
    k61,
    k62,
    k63,
    k64,
    k65,
    k66,
    k67,
    k68,
    k69,
    k70,
    k71,
    k72,
    k73,
    k74,
    k75,
    k76,
    k77,
    k78,
    k79,
    k80,
    k81,
    k82,
    k83,
    k84,
    k85,
    k86,
    k87,
    k88,
    k89,
    k90,
    k91,
    k92,
    k93,
    k94,
    k95,
    k96,
    k97,
    k98,
    k99,
    k100,
    k101,
    k102,
    k103,
    k104,
    k105,
    k106,
    k107,
    k108,
    k109,
    k110,
    k111,
    k112,
    k113,
    k114,
    k115,
    k116,
    k117,
    k118,
    k119,
    k120,
    k121,
    k122,
    k123,
    k124,
    k125,
    k126,
    k127,
    k128,
    k129,
    k130,
    k131,
    k132,
    k133,
    k134,
    k135,
    k136,
    k137,
    k138,
    k139,
    k140,
    k141,
    k142,
    k143,
    k144,
    k145,
    k146,
    k147,
    k148,
    k149,
    k150,
    k151,
    k152,
    k153,
    k154,
    k155,
    k156,
    k157,
    k158,
    k159,
    k160,
    k161,
    k162,
    k163,
    k164,
    k165,
    k166,
    k167,
    k168,
    k169,
    k170,
    k171,
    k172,
    k173,
    k174,
    k175,
    k176,
    k177,
    k178,
    k179,
    k180,
    k181,
    k182,
    k183,
    k184,
    k185,
    k186,
    k187,
    k188,
    k189,
    k190,
    k191,
    k192,
    k193,
    k194,
    k195,
    k196,
    k197,
    k198,
    k199,
    k200,
    k201,
    k202,
    k203,
    k204,
    k205,
    k206,
    k207,
    k208,
    k209,
    k210,
    k211,
    k212,
    k213,
    k214,
    k215,
    k216,
    k217,
    k218,
    k219,
    k220,
    k221,
    k222,
    k223,
    k224,
    k225,
    k226,
    k227,
    k228,
    k229,
    k230,
    k231,
    k232,
    k233,
    k234,
    k235,
    k236,
    k237,
    k238,
    k239,
    k240,
    k241,
    k242,
    k243,
    k244,
    k245,
    k246,
    k247,
    k248,
    k249,
    k250,
    k251,
    k252,
    k253,
    k254,
    k255,
    k256,
    k257,
    k258,
    k259,
    k260,
    k261,
    k262,
    k263,
    k264,
    k265,
    k266,
    k267,
    k268,
    k269,
    k270,
    k271,
    k272,
    k273,
    k274,
    k275,
    k276,
    k277,
    k278,
    k279,
    k280,
    k281,
    k282,
    k283,
    k284,
    k285,
    k286,
    k287,
    k288,
    k289,
    k290,
    k291,
    k292,
    k293,
    k294,
    k295,
    k296,
    k297,
    k298,
    k299,
    k300,
    k301,
    k302,
    k303,
    k304,
    k305,
    k306,
    k307,
    k308,
    k309,
    k310,
    k311,
    k312,
    k313,
    k314,
    k315,
    k316,
    k317,
    k318,
    k319,
    k320,
    k321,
    k322,
    k323,
    k324,
    k325,
    k326,
    k327,
    k328,
    k329,
    k330,
    k331,
    k332,
    k333,
    k334,
    k335,
    k336,
    k337,
    k338,
    k339,
    k340,
    k341,
    k342,
    k343,
    k344,
    k345,
    k346,
    k347,
    k348,
    k349,
    k350,
    k351,
    k352,
    k353,
    k354,
    k355,
    k356,
    k357,
    k358,
    k359,
    k360,
    k361,
    k362,
    k363,
    k364,
    k365,
    k366,
    k367,
    k368,
    k369,
    k370,
    k371,
    k372,
    k373,
    k374,
    k375,
    k376,
    k377,
    k378,
    k379,
    k380,
    k381,
    k382,
    k383,
    k384,
    k385,
    k386,
    k387,
    k388,
    k389,
    k390,
    k391,
    k392,
    k393,
    k394,
    k395,
    k396,
    k397,
    k398,
    k399,
    k400,
    k401,
    k402,
    k403,
    k404,
    k405,
    k406,
    k407,
    k408,
    k409,
    k410,
    k411,
    k412,
    k413,
    k414,
    k415,
    k416,
    k417,
    k418,
    k419,
    k420,
    k421,
    k422,
    k423,
    k424,
    k425,
    k426,
    k427,
    k428,
    k429,
    k430,
    k431,
    k432,
    k433,
    k434,
    k435,
    k436,
    k437,
    k438,
    k439,
    k440,
    k441,
    k442,
    k443,
    k444,
    k445,
    k446,
    k447,
    k448,
    k449,
    k450,
    k451,
    k452,
    k453,
    k454,
    k455,
    k456,
    k457,
    k458,
    k459,
    k460,
    k461,
    k462,
    k463,
    k464,
    k465,
    k466,
    k467,
    k468,
    k469,
    k470,
    k471,
    k472,
    k473,
    k474,
    k475,
    k476,
    k477,
    k478,
    k479,
    k480,
    k481,
    k482,
    k483,
    k484,
    k485,
    k486,
    k487,
    k488,
    k489,
    k490,
    k491,
    k492,
    k493,
    k494,
    k495,
    k496,
    k497,
    k498,
    k499,
    k500,
    k501,
    k502,
    k503,
    k504,
    k505,
    k506,
    k507,
    k508,
    k509,
    k510,
    k511,
    k512,
    k513,
    k514,
    k515,
    k516,
    k517,
    k518,
    k519,
    k520,
    k521,
    k522,
    k523,
    k524,
    k525,
    k526,
    k527,
    k528,
    k529,
    k530,
    k531,
    k532,
    k533,
    k534,
    k535,
    k536,
    k537,
    k538,
    k539,
    k540,
    k541,
    k542,
    k543,
    k544,
    k545,
    k546,
    k547,
    k548,
    k549,
    k550,
    k551,
    k552,
    k553,
    k554,
    k555,
    k556,
    k557,
    k558,
    k559,
    k560,
    k561,
    k562,
    k563,
    k564,
    k565,
    k566,
    k567,
    k568,
    k569,
    k570,
    k571,
    k572,
    k573,
    k574,
    k575,
    k576,
    k577,
    k578,
    k579,
    k580,
    k581,
    k582,
    k583,
    k584,
    k585,
    k586,
    k587,
    k588,
    k589,
    k590,
    k591,
    k592,
    k593,
    k594,
    k595,
    k596,
    k597,
    k598,
    k599,
    k600,
    k601,
    k602,
    k603,
    k604,
    k605,
    k606,
    k607,
    k608,
    k609,
    k610,
    k611,
    k612,
    k613,
    k614,
    k615,
    k616,
    k617,
    k618,
    k619,
    k620,
    k621,
    k622,
    k623,
    k624,
    k625,
    k626,
    k627,
    k628,
    k629,
    k630,
    k631,
    k632,
    k633,
    k634,
    k635,
    k636,
    k637,
    k638,
    k639,
    k640,
    k641,
    k642,
    k643,
    k644,
    k645,
    k646,
    k647,
    k648,
    k649,
    k650,
    k651,
    k652,
    k653,
    k654,
    k655,
    k656,
    k657,
    k658,
    k659,
    k660,
    k661,
    k662,
    k663,
    k664,
    k665,
    k666,
    k667,
    k668,
    k669,
    k670,
    k671,
    k672,
    k673,
    k674,
    k675,
    k676,
    k677,
    k678,
    k679,
    k680,
    k681,
    k682,
    k683,
    k684,
    k685,
    k686,
    k687,
    k688,
    k689,
    k690,
    k691,
    k692,
    k693,
    k694,
    k695,
    k696,
    k697,
    k698,
    k699,
    k700,
    k701,
    k702,
    k703,
    k704,
    k705,
    k706,
    k707,
    k708,
    k709,
    k710,
    k711,
    k712,
    k713,
    k714,
    k715,
    k716,
    k717,
    k718,
    k719,
    k720,
    k721,
    k722,
    k723,
    k724,
    k725,
    k726,
    k727,
    k728,
    k729,
    k730,
    k731,
    k732,
    k733,
};

// The number of rows, plain and dotted together: k0 to k733 make 734. It is taken from the array
// itself and passed on as a template argument, so it cannot drift from the list when rows are
// added or removed.
constexpr size_t kKeys = std::size(kGlobalDefinesKey);
// Serves as the size of the plain name table, before the extra place for "undefined" is added. Of
// the 734 rows, 639 have a single part and no two of those are spelled alike. Because the size
// must be known before the table type can be named, the names are counted in one pass and stored
// in a later one.
constexpr size_t kPlainNames = distinctNames(kGlobalDefinesKey, false);
// Serves as the number of groups for the dotted names. It can be lower than the number of such
// names, because those ending in the same word share a group: Math.log and console.log need one
// between them. The lists, the dotted filter and dotKeyCount all use this same constant, which
// keeps their ranges equal.
constexpr size_t kLastParts = distinctNames(kGlobalDefinesKey, true);
// Counts the rows with more than one part by a lambda that is called on the spot, since a
// constexpr variable needs its whole computation in one initializer. The rows k8 to k83 give 76
// and k144 to k162 give 19, so the result is 95. Names with a shared last part are each counted
// here, which makes this the number of entries and not the number of groups.
constexpr size_t kDotted = [] {
  size_t n = 0;
  // A row of one part, such as k0, adds 0; k8 with two parts and k29 with three each add 1. A row
  // is thus either plain or dotted, and this test is the exact counterpart of the size() == 1 test
  // that fills the plain table. An empty row would satisfy neither.
  for (std::span<const std::string_view> parts : kGlobalDefinesKey) n += parts.size() > 1 ? 1 : 0;
  return n;
}();

// The plain names and then "undefined", which the table holds too.
constexpr auto kIdentifiers = [] {
  // The added 1 is the place for "undefined", which is not a row of the key list and so is not
  // part of kPlainNames: 639 + 1 = 640. Both template arguments start from this same total, so the
  // slots grow along with the names. Drop the 1 in either and the table would be sized for one
  // name fewer than it receives.
  NameTable<kPlainNames + 1, slotsFor(kPlainNames + 1)> table;
  // Walks the whole key list again and keeps the one-part rows, so Math is stored here while
  // Math.abs is passed over. The condition has to select the same rows that kPlainNames was
  // counted from; if it let dotted rows through, more names would arrive than the table has been
  // sized for.
  for (std::span<const std::string_view> parts : kGlobalDefinesKey)
    if (parts.size() == 1) table.add(parts[0]);
  // Added by hand after the loop, which makes it the last name stored. In JavaScript undefined is
  // an ordinary global identifier and not a keyword, so it is looked up by name like the others
  // and gets the same answer from identifier.
  table.add("undefined");
  // The table is filled as a local variable and handed back by value, which is how a constant can
  // be built with ordinary loops and calls. Once it has become kIdentifiers it is const. All of
  // this runs inside the compiler, so a step that is not allowed in a constant expression, such as
  // writing past the end of an array, stops the build.
  return table;
}();
// One object stands for the data of every plain name. The table stores names only, and a hit in
// identifier returns the address of this constant, so the result for Array and the result for
// window are the same pointer. Giving one name data of its own would take more than a change here:
// the lookup would have to choose among several objects.
constexpr DefineData kValueless = valueless();

// Receives the complete key list, plain rows included, with the three counts as its sizes: 734
// rows read, 95 dotted entries, 94 last parts. Its keys member holds the last parts, and the
// position of a word there is the group number used by the rest of the code. The counts must be
// worked out from this same list, or the sizes would not fit the contents.
constexpr DotEntries<kKeys, kDotted, kLastParts> kDotEntries(kGlobalDefinesKey);
// Holds one list for each last part, in the order of the groups in kDotEntries, so that the number
// found for a word is also the index of its list here. It is declared after kDotEntries because it
// is computed from it, and it shares the size kLastParts so that no group number falls outside the
// array.
constexpr std::array<DotList, kLastParts> kDotLists = dotLists<kLastParts>(kDotEntries);

// The filter is filled from the finished table and not from the key list. That way it covers
// exactly the names identifier can find, "undefined" among them, with no second copy of the rule
// that picks them. A filter lacking a name the table holds would give a different answer from the
// table for that name.
constexpr NameFilter kIdentifierFilter = [] {
  NameFilter filter;
  // The bound is the table's own count of stored names and not a capacity constant, so only places
  // that have been filled are read. With the present list that means the 639 plain names followed
  // by "undefined".
  for (size_t i = 0; i < kIdentifiers.count; i++) filter.add(kIdentifiers.names[i]);
  return filter;
}();
// Built from the last parts alone, so it has to be asked about the same word that is passed to
// dots. For console.warn that word is "warn"; asking about "console" or about the joined name
// would be a question this filter was never given the data for.
constexpr NameFilter kDotFilter = [] {
  NameFilter filter;
  // Runs over groups and not over entries, so "log" is added once although two names end in it.
  // The limit kLastParts is also the size given to kDotEntries for its last parts, so each index
  // read here belongs to a group.
  for (size_t i = 0; i < kLastParts; i++) filter.add(kDotEntries.keys.names[i]);
  return filter;
}();

}  // namespace

// Null means that the name is not a known plain global. The table signals a miss with a negative
// number, and zero is a valid position, so the comparison has to be with less than zero. The
// result never points into the argument, so the text behind name need only last for the call. A
// hit says that the name is known but not which name it was, because every hit shares one object.
const DefineData* identifier(std::string_view name) { return kIdentifiers.find(name) < 0 ? nullptr : &kValueless; }

// Takes only the final word of a dotted name and returns the list of known names ending in it, or
// null when there are none. For Math.max the caller passes "max". A list is a set of candidates
// and not a match: "log" leads to one list for both Math.log and console.log, and something.log on
// an unrelated object leads there too, so the earlier parts remain to be checked.
const DotList* dots(std::string_view last) {
  // Kept as a signed int because a miss is negative. Turning it into size_t at this point would
  // make a miss look like a huge index, and the test on the next line could no longer recognise
  // it.
  const int group = kDotEntries.keys.find(last);
  // The cast is reached only for a group of zero or more, so it cannot change the value. Indexing
  // works because the key positions and kDotLists follow the same group order. What is returned is
  // the address of an element in a constant array, so the caller must not free it, and asking
  // twice for the same word gives the same pointer.
  return group < 0 ? nullptr : &kDotLists[static_cast<size_t>(group)];
}

// Includes "undefined", so the figure is one higher than the number of one-part rows in the key
// list: 640 against 639. Dotted names play no part in it.
size_t identifierCount() { return kIdentifiers.count; }
// Counts different last parts and not dotted names, so it gives 94 where the list has 95 such
// names. Adding a console.max would leave it unchanged, because "max" is already a key through
// Math.max, while a name with a new last word would raise it by one.
size_t dotKeyCount() { return kLastParts; }
// Returns a reference to the constant itself, which callers can keep for as long as they like.
// Since it is initialised during compilation, it is ready even when called while other static
// objects are still being constructed. It belongs with identifier and should be asked about whole
// plain names.
const NameFilter& identifierFilter() { return kIdentifierFilter; }
// The counterpart for dots, to be asked about last parts only. The two filters are not
// interchangeable: "assign" was added to this one and not to the other, while "Array" was added to
// the other and not to this one.
const NameFilter& dotFilter() { return kDotFilter; }

}  // namespace tolvik::defines::builtin
