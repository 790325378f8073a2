(function () {
  'use strict';
  // Rows put on the page at a time: the first ones show at once however large the
  // catalogue; the rest follow on request, and all of them before printing.
  var STEP = 50;
  var doc = document;
  var root = doc.documentElement;
  var input = doc.getElementById('q');
  var sortBox = doc.getElementById('sort');
  var status = doc.getElementById('count');
  var owner = doc.getElementById('owner');
  var bar = doc.getElementById('bar');
  var data = JSON.parse(doc.getElementById('pwk-data').textContent);

  // Case and accents set aside, as the catalogue's find does: letters lose their marks
  // (NFD, combining marks dropped), and the letters that have none become their plain
  // spelling.
  var PLAIN = {
    '\u00df': 'ss', '\u00f8': 'o', '\u00e6': 'ae', '\u0153': 'oe', '\u00f0': 'd',
    '\u0111': 'd', '\u0142': 'l', '\u00fe': 'th', '\u0131': 'i'
  };
  var SPECIAL = /[\u00df\u00f8\u00e6\u0153\u00f0\u0111\u0142\u00fe\u0131]/g;
  var MARKS = /[\u0300-\u036f]/g;
  var WIDE = /[^\x00-\x7f]/g;
  // The texts hold few distinct characters (a glyph for each byte): each is folded once.
  var folded = Object.create(null);
  function plain(c) { return PLAIN[c]; }
  function foldChar(c) {
    var f = folded[c];
    if (f === undefined) {
      f = c.normalize('NFD').replace(MARKS, '').replace(SPECIAL, plain);
      folded[c] = f;
    }
    return f;
  }
  function fold(text) {
    return text.toLowerCase().replace(WIDE, foldChar);
  }

  var rowModel = doc.createElement('tr');
  rowModel.appendChild(doc.createElement('td'));
  rowModel.appendChild(doc.createElement('td'));

  var lists = data.m.map(function (m) {
    var section = doc.getElementById('m-' + m.k);
    var list = {
      key: m.k,
      section: section,
      body: section.querySelector('tbody'),
      tally: section.querySelector('.tally'),
      empty: section.querySelector('.empty'),
      more: section.querySelector('.more'),
      e: m.e,
      n: m.e.length / 2,
      fa: [],
      ft: [],
      orders: {},
      matches: null,
      count: 0
    };
    list.more.addEventListener('click', function () {
      fillTo(list, list.body.rows.length + STEP);
    });
    return list;
  });

  // The folded texts, made a piece at a time after the first rows are shown.
  function foldUpTo(list, end) {
    var e = list.e, fa = list.fa, ft = list.ft;
    for (var i = fa.length; i < end; i++) {
      fa.push(fold(e[2 * i]));
      ft.push(fold(e[2 * i + 1]));
    }
  }
  function foldAll(list) { foldUpTo(list, list.n); }
  function foldInBackground() {
    for (var i = 0; i < lists.length; i++) {
      var list = lists[i];
      if (list.fa.length < list.n) {
        foldUpTo(list, Math.min(list.n, list.fa.length + 20000));
        setTimeout(foldInBackground, 0);
        return;
      }
    }
    root.setAttribute('data-state', 'indexed');
  }

  // Whole texts compared, blanks at the start left out; a leading "THE " is set aside for
  // the artist. Ties go to the other text, then to the collection's own order.
  var LEAD = /^\s+/;
  var THE = /^the /;
  function orderOf(list, by) {
    if (!by) return null;
    if (list.orders[by]) return list.orders[by];
    foldAll(list);
    var n = list.n, first = new Array(n), second = new Array(n), order = new Array(n);
    for (var i = 0; i < n; i++) {
      var artist = list.fa[i].replace(LEAD, '');
      var title = list.ft[i].replace(LEAD, '');
      if (by === 'artist') {
        first[i] = artist.replace(THE, '');
        second[i] = title;
      } else {
        first[i] = title;
        second[i] = artist;
      }
      order[i] = i;
    }
    order.sort(function (a, b) {
      var x = first[a], y = first[b];
      if (x !== y) return x < y ? -1 : 1;
      x = second[a];
      y = second[b];
      if (x !== y) return x < y ? -1 : 1;
      return a - b;
    });
    list.orders[by] = order;
    return order;
  }

  function fillTo(list, end) {
    var body = list.body, e = list.e, matches = list.matches;
    var frag = doc.createDocumentFragment();
    end = Math.min(end, list.count);
    for (var i = body.rows.length; i < end; i++) {
      var j = matches ? matches[i] : i;
      var tr = rowModel.cloneNode(true);
      tr.firstChild.textContent = e[2 * j];
      tr.lastChild.textContent = e[2 * j + 1];
      frag.appendChild(tr);
    }
    body.appendChild(frag);
    var left = list.count - body.rows.length;
    list.more.hidden = left <= 0;
    list.more.textContent = 'Show ' + Math.min(left, STEP) + ' more (' + left + ' not shown)';
  }

  function render() {
    var text = input.value.trim();
    var q = text ? fold(text) : '';
    var by = sortBox.value;
    var total = 0, last = null;
    lists.forEach(function (list) {
      var order = orderOf(list, by);
      if (q) {
        foldAll(list);
        var fa = list.fa, ft = list.ft, found = [];
        for (var i = 0; i < list.n; i++) {
          var j = order ? order[i] : i;
          if (fa[j].indexOf(q) !== -1 || ft[j].indexOf(q) !== -1) found.push(j);
        }
        list.matches = found;
        list.count = found.length;
      } else {
        list.matches = order;
        list.count = list.n;
      }
      total += list.count;
      list.body.textContent = '';
      fillTo(list, STEP);
      list.section.hidden = q !== '' && list.count === 0;
      list.empty.hidden = list.count !== 0;
      // A printed listing leaves out the collections that have nothing to list.
      list.section.classList.toggle('none', list.count === 0);
      list.tally.textContent = q ? list.count + ' of ' + list.n : String(list.n);
      if (list.count !== 0) last = list;
    });
    if (!q) status.textContent = total + (total === 1 ? ' entry' : ' entries');
    else if (total === 0) status.textContent = 'No match for \u201c' + text + '\u201d';
    else status.textContent = total + (total === 1 ? ' match' : ' matches') + ' for \u201c' + text + '\u201d';
    // The owner's address goes on the last printed page, under that collection's name.
    owner.style.setProperty('page', last ? 'm-' + last.key : 'auto');
  }

  function remember() {
    var text = input.value.trim();
    var address = text ? '#q=' + encodeURIComponent(text) : location.pathname + location.search;
    try {
      history.replaceState(null, '', address);
    } catch (err) {
      // A viewer that refuses to change the address keeps the search all the same.
    }
  }

  // "#q=..." in the address opens with that search; "+" stands for a blank.
  function fromAddress() {
    var hash = location.hash;
    if (hash.slice(0, 3) !== '#q=') return false;
    var raw = hash.slice(3).replace(/\+/g, ' ');
    var text;
    try {
      text = decodeURIComponent(raw);
    } catch (err) {
      text = raw;
    }
    input.value = text;
    return true;
  }

  input.addEventListener('input', function () {
    render();
    remember();
  });
  sortBox.addEventListener('change', render);
  window.addEventListener('hashchange', function () {
    if (fromAddress()) render();
  });
  window.addEventListener('beforeprint', function () {
    lists.forEach(function (list) { fillTo(list, list.count); });
  });
  doc.addEventListener('keydown', function (event) {
    if (event.key === '/' && event.target !== input && !event.ctrlKey && !event.metaKey &&
        !event.altKey && event.target.tagName !== 'SELECT') {
      event.preventDefault();
      input.focus();
    }
  });
  function fitBar() { root.style.setProperty('--bar', bar.offsetHeight + 'px'); }
  if (window.ResizeObserver) new ResizeObserver(fitBar).observe(bar);
  fitBar();

  sortBox.value = '';
  fromAddress();
  render();
  root.setAttribute('data-state', 'ready');
  setTimeout(foldInBackground, 0);
})();
