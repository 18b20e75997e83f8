// The document part of the app object model, written in the engine's own language over the
// natives of AppModel.cpp. Objects are looked up by document id, page index and item index
// each time they are used, so a script never holds on to host memory.
#include "AppModel.h"

namespace host::script {

// Script source for one function that takes the native table h and the global object. It extends
// global.app with documents, activeDocument, open, PDF export presets and JPEG export preferences.
// It gives File its open, read, write and close methods, and publishes Folder and the option
// enumerations on global. Collections are plain arrays built when the property is read and then
// decorated by collection(), so an array obtained earlier keeps the length and entries it had at
// that moment.
const char* const kAppObjectModel = R"JS(function (h, global) {
  var app = global.app, File = global.File;
  function str(v) { return (v === undefined || v === null) ? "" : String(v); }
  function pathOf(f) {
    if (f === undefined || f === null) return "";
    if (typeof f === "object" && f.fsName !== undefined) return str(f.fsName);
    return str(f);
  }
  function collection(items, extra) {
    items.item = function (i) {
      if (typeof i === "string") return this.itemByName(i);
      return this[i];
    };
    items.itemByName = function (n) {
      for (var k = 0; k < this.length; k++) if (this[k].name === n) return this[k];
      return null;
    };
    items.firstItem = function () { return this[0]; };
    items.lastItem = function () { return this[this.length - 1]; };
    items.everyItem = function () { return this; };
    if (extra) for (var key in extra) if (extra.hasOwnProperty(key)) items[key] = extra[key];
    return items;
  }
  function prop(proto, name, get, set) {
    var d = { get: get, enumerable: true };
    if (set) d.set = set;
    Object.defineProperty(proto, name, d);
  }

  var ExportFormat = { PDF_TYPE: "pdf", JPG: "jpg" };
  var SaveOptions = { YES: "yes", NO: "no", ASK: "ask" };
  var FitOptions = { FILL_PROPORTIONALLY: "fill", PROPORTIONALLY: "proportionally", CONTENT_TO_FRAME: "stretch" };
  var JPEGOptionsQuality = { LOW: 40, MEDIUM: 60, HIGH: 80, MAXIMUM: 100 };
  var ExportRangeOrAllPages = { EXPORT_RANGE: "range", EXPORT_ALL: "all" };
  var ColorSpace = { CMYK: "CMYK", RGB: "RGB", GRAY: "Gray" };
  var ColorModel = { PROCESS: "process", SPOT: "spot" };

  // --- the scripts' files ---------------------------------------------------------------
  var FP = File.prototype;
  FP.open = function (mode) {
    mode = str(mode || "r").toLowerCase();
    this._mode = null;
    if (mode === "r") {
      try { this._buf = h.fileRead(this.fsName); } catch (e) { this.error = e.message; return false; }
      this._pos = 0;
    } else if (mode === "w" || mode === "a" || mode === "e") {
      this._buf = "";
    } else {
      return false;
    }
    this._mode = mode;
    return true;
  };
  FP.read = function (n) {
    if (this._mode !== "r") return "";
    var end = (n === undefined) ? this._buf.length : Math.min(this._buf.length, this._pos + (n | 0));
    var s = this._buf.substring(this._pos, end);
    this._pos = end;
    return s;
  };
  FP.readln = function () {
    if (this._mode !== "r") return "";
    var i = this._buf.indexOf("\n", this._pos);
    var end = i < 0 ? this._buf.length : i;
    var s = this._buf.substring(this._pos, end);
    this._pos = i < 0 ? end : i + 1;
    return s.charAt(s.length - 1) === "\r" ? s.substring(0, s.length - 1) : s;
  };
  Object.defineProperty(FP, "eof", { get: function () { return this._mode !== "r" || this._pos >= this._buf.length; } });
  FP.write = function () {
    if (!this._mode || this._mode === "r") return false;
    for (var i = 0; i < arguments.length; i++) this._buf += str(arguments[i]);
    return true;
  };
  FP.writeln = function () {
    if (!this.write.apply(this, arguments)) return false;
    this._buf += "\n";
    return true;
  };
  FP.close = function () {
    var mode = this._mode, ok = true;
    this._mode = null;
    if (mode === "w" || mode === "e" || mode === "a") {
      try { h.fileWrite(this.fsName, this._buf, mode === "a"); } catch (e) { this.error = e.message; ok = false; }
    }
    this._buf = "";
    return ok;
  };
  FP.saveDlg = function (prompt) { return File.saveDialog(prompt, this.name); };
  File.saveDialog = function (prompt, proposed) {
    var p = h.chooseFile(true, str(prompt), str(proposed));
    return p ? File(p) : null;
  };
  File.openDialog = function (prompt) {
    var p = h.chooseFile(false, str(prompt), "");
    return p ? File(p) : null;
  };
  function Folder(path) {
    if (!(this instanceof Folder)) return new Folder(path);
    this.fsName = this.fullName = str(path);
    var i = this.fsName.lastIndexOf("/");
    this.name = i >= 0 ? this.fsName.substring(i + 1) : this.fsName;
  }
  prop(Folder.prototype, "exists", function () { return h.isFolder(this.fsName); });
  Folder.prototype.toString = function () { return this.fullName; };

  // --- swatches ---------------------------------------------------------------------------
  function Swatch(docId, s) {
    this._doc = docId;
    this.name = s.name;
    this.space = s.space;
    this.colorValue = s.colorValue;
    this.used = s.used;
    this.isValid = true;
  }
  Swatch.prototype.remove = function () { h.swatchDelete(this._doc, this.name); this.isValid = false; };
  Swatch.prototype.toString = function () { return this.name; };
  function swatchName(v) {
    if (v === undefined || v === null) return "";
    if (typeof v === "object" && v.name !== undefined) return str(v.name);
    return str(v);
  }
  function swatchCollection(docId) {
    var list = h.swatches(docId), c = [];
    for (var i = 0; i < list.length; i++) c.push(new Swatch(docId, list[i]));
    return collection(c, {
      add: function (props) {
        props = props || {};
        var space = str(props.space || ColorSpace.CMYK);
        h.swatchAdd(docId, str(props.name), space, props.colorValue || (space === "RGB" ? [0, 0, 0] : (space === "Gray" ? [0] : [0, 0, 0, 0])));
        return swatchCollection(docId).itemByName(str(props.name));
      },
      itemByName: function (n) {
        for (var k = 0; k < this.length; k++) if (this[k].name === n) return this[k];
        return { name: n, isValid: false };
      }
    });
  }

  // --- page items -------------------------------------------------------------------------
  function Graphic(item) { this._item = item; }
  prop(Graphic.prototype, "effectivePpi", function () { return this._item._get().effectivePpi; });
  prop(Graphic.prototype, "imageTypeName", function () { return /\.png$/i.test(this._item._get().image) ? "PNG" : "JPEG"; });
  prop(Graphic.prototype, "itemLink", function () {
    var p = this._item._get().image, i = p.lastIndexOf("/");
    return { filePath: p, name: p.substring(i + 1) };
  });
  prop(Graphic.prototype, "pixelSize", function () { var d = this._item._get(); return [d.imageWidth, d.imageHeight]; });

  function PageItem(docId, page, index) { this._doc = docId; this._page = page; this._index = index; }
  var IP = PageItem.prototype;
  IP._get = function () { return h.itemGet(this._doc, this._page, this._index); };
  IP._set = function (k, v) { h.itemSet(this._doc, this._page, this._index, k, v); };
  prop(IP, "name", function () { return this._get().name; }, function (v) { this._set("name", str(v)); });
  prop(IP, "label", function () { return this._get().label; }, function (v) { this._set("label", str(v)); });
  prop(IP, "geometricBounds", function () { return this._get().bounds; }, function (v) { this._set("bounds", v); });
  prop(IP, "visibleBounds", function () { return this._get().bounds; });
  prop(IP, "fillColor", function () { var n = this._get().fill; return n ? swatchCollection(this._doc).itemByName(n) : { name: "None", isValid: true }; },
       function (v) { this._set("fill", swatchName(v)); });
  prop(IP, "strokeColor", function () { var n = this._get().stroke; return n ? swatchCollection(this._doc).itemByName(n) : { name: "None", isValid: true }; },
       function (v) { this._set("stroke", swatchName(v)); });
  prop(IP, "strokeWeight", function () { return this._get().strokeWeight; }, function (v) { this._set("strokeWeight", +v); });
  prop(IP, "nonprinting", function () { return this._get().nonprinting; }, function (v) { this._set("nonprinting", !!v); });
  prop(IP, "parentPage", function () { return new Page(this._doc, this._page); });
  prop(IP, "graphics", function () {
    return collection(this._get().image ? [new Graphic(this)] : []);
  });
  prop(IP, "allGraphics", function () { return this.graphics; });
  IP.place = function (file) {
    h.itemPlace(this._doc, this._page, this._index, pathOf(file));
    return [new Graphic(this)];
  };
  IP.fit = function (option) { this._set("fit", str(option)); };
  IP.remove = function () { h.itemRemove(this._doc, this._page, this._index); };
  IP.toString = function () { return "[object Rectangle]"; };

  function applyItemProps(item, props) {
    if (!props) return item;
    if (props.name !== undefined) item.name = props.name;
    if (props.label !== undefined) item.label = props.label;
    if (props.fillColor !== undefined) item.fillColor = props.fillColor;
    if (props.strokeColor !== undefined) item.strokeColor = props.strokeColor;
    if (props.strokeWeight !== undefined) item.strokeWeight = props.strokeWeight;
    if (props.nonprinting !== undefined) item.nonprinting = props.nonprinting;
    return item;
  }

  // --- pages ------------------------------------------------------------------------------
  function Page(docId, index) { this._doc = docId; this._index = index; }
  var PP = Page.prototype;
  PP._size = function () {
    var s = h.docPages(this._doc, this._index);
    if (!s) throw new Error("The page no longer exists.");
    return s;
  };
  prop(PP, "width", function () { return this._size()[0]; });
  prop(PP, "height", function () { return this._size()[1]; });
  prop(PP, "bounds", function () { var s = this._size(); return [0, 0, s[1], s[0]]; });
  prop(PP, "name", function () { return String(this._index + 1); });
  prop(PP, "documentOffset", function () { return this._index; });
  prop(PP, "marginPreferences", function () { return new Margins(this._doc); });
  PP.resize = function (width, height) { h.pageResize(this._doc, this._index, +width, +height); };
  PP.remove = function () { h.pageRemove(this._doc, this._index); };
  PP._items = function () {
    var n = h.itemCount(this._doc, this._index), c = [];
    for (var i = 0; i < n; i++) c.push(new PageItem(this._doc, this._index, i));
    return c;
  };
  prop(PP, "pageItems", function () { return collection(this._items()); });
  prop(PP, "allPageItems", function () { return this._items(); });
  prop(PP, "rectangles", function () {
    var page = this;
    return collection(this._items(), {
      add: function (props) {
        props = props || {};
        var k = h.itemAdd(page._doc, page._index, props.geometricBounds);
        return applyItemProps(new PageItem(page._doc, page._index, k), props);
      }
    });
  });

  // --- documents --------------------------------------------------------------------------
  function Margins(docId) { this._doc = docId; }
  ["top", "left", "bottom", "right"].forEach(function (side, k) {
    prop(Margins.prototype, side, function () { return h.docInfo(this._doc).margins[k]; },
         function (v) { var m = h.docInfo(this._doc).margins; m[k] = +v; h.docSetBox(this._doc, "margins", m); });
  });

  function DocPrefs(docId) { this._doc = docId; }
  var DP = DocPrefs.prototype;
  prop(DP, "pageWidth", function () { return h.docInfo(this._doc).pageWidth; },
       function (v) { h.docSetPageSize(this._doc, +v, h.docInfo(this._doc).pageHeight); });
  prop(DP, "pageHeight", function () { return h.docInfo(this._doc).pageHeight; },
       function (v) { h.docSetPageSize(this._doc, h.docInfo(this._doc).pageWidth, +v); });
  prop(DP, "pagesPerDocument", function () { return h.docInfo(this._doc).pageCount; },
       function (v) { h.docSetPageCount(this._doc, v | 0); });
  prop(DP, "facingPages", function () { return false; }, function (v) { if (v) throw new Error("Facing pages are not supported."); });
  var bleedNames = ["documentBleedTopOffset", "documentBleedInsideOrLeftOffset", "documentBleedBottomOffset", "documentBleedOutsideOrRightOffset"];
  bleedNames.forEach(function (name, k) {
    prop(DP, name, function () { return h.docInfo(this._doc).bleed[k]; },
         function (v) { var b = h.docInfo(this._doc).bleed; b[k] = +v; h.docSetBox(this._doc, "bleed", b); });
  });
  prop(DP, "documentBleedUniformSize", function () {
    var b = h.docInfo(this._doc).bleed;
    return b[0] === b[1] && b[1] === b[2] && b[2] === b[3];
  }, function (v) {
    if (!v) return;
    var t = h.docInfo(this._doc).bleed[0];
    h.docSetBox(this._doc, "bleed", [t, t, t, t]);
  });

  var DC = "http://purl.org/dc/elements/1.1/";
  function Metadata(id) { this._id = id; }
  prop(Metadata.prototype, "keywords", function () {
    var a = h.docGetArray(this._id, DC, "subject");
    if (a === undefined) throw new Error("The document has no metadata.");
    return a;
  }, function (v) {
    var a = [];
    for (var i = 0; v && i < v.length; i++) a.push(str(v[i]));
    if (!h.docSetArray(this._id, DC, "subject", a)) throw new Error("The document has no metadata.");
  });
  prop(Metadata.prototype, "documentTitle", function () { return h.docGetText(this._id, DC, "title") || ""; },
       function (v) { if (!h.docSetText(this._id, DC, "title", str(v))) throw new Error("The document has no metadata."); });
  prop(Metadata.prototype, "author", function () { return h.docGetText(this._id, DC, "creator") || ""; },
       function (v) { if (!h.docSetText(this._id, DC, "creator", str(v))) throw new Error("The document has no metadata."); });
  Metadata.prototype.countContainer = function (ns, path) {
    var a = h.docGetArray(this._id, str(ns), str(path));
    return a === undefined ? 0 : a.length;
  };
  Metadata.prototype.getProperty = function (ns, path) {
    var m = /^(.*)\[(\d+)\]$/.exec(str(path));
    if (!m) return h.docGetText(this._id, str(ns), str(path)) || "";
    var a = h.docGetArray(this._id, str(ns), m[1]), i = +m[2];
    return (a && i >= 1 && i <= a.length) ? a[i - 1] : "";
  };
  Metadata.prototype.setProperty = function (ns, path, value) {
    if (!h.docSetText(this._id, str(ns), str(path), str(value))) throw new Error("The document has no metadata.");
  };

  function Doc(id) {
    this._id = id;
    this.id = id;
    this.metadataPreferences = new Metadata(id);
    this.documentPreferences = new DocPrefs(id);
    this.marginPreferences = new Margins(id);
  }
  var D = Doc.prototype;
  prop(D, "name", function () { return h.docName(this._id); });
  prop(D, "converted", function () { return h.docConverted(this._id); });
  prop(D, "modified", function () { return h.docInfo(this._id).modified; });
  prop(D, "saved", function () { var i = h.docInfo(this._id); return i.path !== "" && !i.modified; });
  prop(D, "visible", function () { return h.docInfo(this._id).visible; });
  prop(D, "isValid", function () { for (var ids = h.docIds(), i = 0; i < ids.length; i++) if (ids[i] === this._id) return true; return false; });
  prop(D, "fullName", function () {
    var p = h.docPath(this._id);
    if (!p) throw new Error("The document has not been saved yet.");
    return File(p);
  });
  prop(D, "filePath", function () {
    var p = h.docPath(this._id);
    if (!p) throw new Error("The document has not been saved yet.");
    return Folder(p.substring(0, p.lastIndexOf("/")) || "/");
  });
  prop(D, "pages", function () {
    var n = h.docPages(this._id).length, c = [], id = this._id;
    for (var i = 0; i < n; i++) c.push(new Page(id, i));
    return collection(c, {
      add: function () { return new Page(id, h.pageAdd(id)); },
      itemByName: function (name) { var k = (+name) - 1; return (k >= 0 && k < this.length) ? this[k] : null; }
    });
  });
  prop(D, "allPageItems", function () {
    var all = [], pages = this.pages;
    for (var i = 0; i < pages.length; i++) all = all.concat(pages[i]._items());
    return all;
  });
  prop(D, "pageItems", function () { return collection(this.allPageItems); });
  prop(D, "rectangles", function () { return collection(this.allPageItems); });
  prop(D, "swatches", function () { return swatchCollection(this._id); });
  prop(D, "colors", function () { return swatchCollection(this._id); });
  D.insertLabel = function (key, value) { h.docSetLabel(this._id, str(key), str(value)); };
  D.extractLabel = function (key) { return h.docLabel(this._id, str(key)); };
  D.save = function (file) {
    var p = pathOf(file);
    if (!h.docSave(this._id, p)) throw new Error("The document could not be saved.");
    return this;
  };
  D.close = function (saving) {
    h.docClose(this._id, saving === SaveOptions.YES);
  };
  D.exportFile = function (format, to, showingOptions, preset) {
    var path = pathOf(to);
    if (!path) throw new Error("exportFile needs a file.");
    if (format === ExportFormat.PDF_TYPE) {
      var name = "";
      if (preset !== undefined && preset !== null) {
        name = typeof preset === "object" ? str(preset.name) : str(preset);
        if (typeof preset === "object" && preset.isValid === false) throw new Error("No PDF export preset named \"" + name + "\".");
      }
      h.exportPDF(this._id, path, name);
    } else if (format === ExportFormat.JPG) {
      var pr = app.jpegExportPreferences, page = 0, count = h.docPages(this._id).length;
      if (pr.jpegExportRange === ExportRangeOrAllPages.EXPORT_RANGE) {
        page = parseInt(str(pr.pageString), 10) - 1;
        if (!(page >= 0 && page < count)) throw new Error("No page " + str(pr.pageString) + " to export.");
      } else if (count !== 1) {
        throw new Error("Choose the page to export: jpegExportRange EXPORT_RANGE and pageString.");
      }
      h.exportJPEG(this._id, path, +pr.exportResolution, pr.jpegQuality | 0, page, !!pr.useDocumentBleeds);
    } else {
      throw new Error("Unsupported export format.");
    }
  };

  function documentsCollection() {
    var ids = h.docIds(), c = [];
    for (var i = 0; i < ids.length; i++) c.push(new Doc(ids[i]));
    return collection(c, {
      add: function (showingWindow, preset, withProperties) {
        var props = withProperties;
        if (typeof showingWindow === "object" && showingWindow !== null) { props = showingWindow; showingWindow = props.showingWindow; }
        var dp = (props && props.documentPreferences) || {};
        var visible = showingWindow === undefined ? true : !!showingWindow;
        var doc = new Doc(h.docAdd(dp.pageWidth === undefined ? 612 : +dp.pageWidth,
                                   dp.pageHeight === undefined ? 792 : +dp.pageHeight,
                                   dp.pagesPerDocument === undefined ? 1 : (dp.pagesPerDocument | 0), visible));
        for (var k in dp) {
          if (dp.hasOwnProperty(k) && k !== "pageWidth" && k !== "pageHeight" && k !== "pagesPerDocument")
            doc.documentPreferences[k] = dp[k];
        }
        return doc;
      },
      open: function (file, showingWindow) { return app.open(file, showingWindow); }
    });
  }
  Object.defineProperty(app, "documents", { enumerable: true, get: documentsCollection });
  Object.defineProperty(app, "activeDocument", {
    enumerable: true,
    get: function () {
      var id = h.activeDoc();
      if (id < 0) throw new Error("No documents are open.");
      return new Doc(id);
    },
    set: function (doc) { h.setActiveDoc(doc._id); }
  });
  app.open = function (file, showingWindow) {
    return new Doc(h.docOpen(pathOf(file), showingWindow === undefined ? true : !!showingWindow));
  };
  app.pdfExportPresets = {
    itemByName: function (name) { return { name: str(name), isValid: h.presetExists(str(name)) }; },
    item: function (name) { return this.itemByName(name); }
  };
  app.jpegExportPreferences = {
    exportResolution: 72, jpegQuality: JPEGOptionsQuality.HIGH,
    jpegExportRange: ExportRangeOrAllPages.EXPORT_ALL, pageString: "1", useDocumentBleeds: false
  };

  global.Folder = Folder;
  global.ExportFormat = ExportFormat;
  global.SaveOptions = SaveOptions;
  global.FitOptions = FitOptions;
  global.JPEGOptionsQuality = JPEGOptionsQuality;
  global.ExportRangeOrAllPages = ExportRangeOrAllPages;
  global.ColorSpace = ColorSpace;
  global.ColorModel = ColorModel;
})JS";

}  // namespace host::script
