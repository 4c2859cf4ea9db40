'use strict';
// The watch's page: the fleet table (coloured as the installation window's Fleet view), the
// selected controller's details, the universe map and the event log, kept current by the event
// stream without a reload. Text from the network is only ever set as text, never as markup.
(() => {
  const byId = (id) => document.getElementById(id);
  const interval = Number(document.body.dataset.interval) || 5;
  const keptEvents = 500;

  const state = {
    controllers: [],
    selected: null,
    identifying: new Set(),
    sortKey: 'ip',
    sortUp: true,
    filter: '',
    lastSequence: 0,
  };

  const pad = (n) => String(n).padStart(2, '0');
  // Local time, as the Fleet view writes it: 2024-05-01 21:04:09.
  function timeText(iso) {
    const d = new Date(iso);
    if (Number.isNaN(d.getTime()) || d.getTime() <= 0) return 'Never';
    return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())} ` +
      `${pad(d.getHours())}:${pad(d.getMinutes())}:${pad(d.getSeconds())}`;
  }
  const ipNumber = (ip) => ip.split('.').reduce((n, part) => n * 256 + (Number(part) || 0), 0);
  const missing = (c) => c.status === 'missing';
  const healthText = (c) => (c.health.length ? c.health.join('; ') : 'OK');
  const severityClass = (worst) => (worst === 'OK' ? '' : `severity-${worst.toLowerCase()}`);

  const columns = [
    { key: 'status', title: 'Status', text: (c) => (missing(c) ? 'Missing' : 'Found'),
      order: (c) => (missing(c) ? 0 : 1), severity: true },
    { key: 'model', title: 'Model', text: (c) => c.model },
    { key: 'nickname', title: 'Nickname', text: (c) => c.nickname },
    { key: 'ip', title: 'IP', text: (c) => c.ip, order: (c) => ipNumber(c.ip) },
    { key: 'mac', title: 'MAC', text: (c) => c.mac },
    { key: 'firmware', title: 'Firmware', text: (c) => c.firmware },
    { key: 'health', title: 'Health', text: healthText, wrap: true, severity: true,
      order: (c) => (missing(c) ? -1 : ['OK', 'Warning', 'Error'].indexOf(c.worst)) },
    { key: 'lastSeen', title: 'Last Seen', text: (c) => timeText(c.lastSeen),
      order: (c) => c.lastSeen },
  ];

  function element(tag, text, className) {
    const e = document.createElement(tag);
    if (text !== undefined) e.textContent = text;
    if (className) e.className = className;
    return e;
  }

  function showMessage(text) {
    const message = byId('action-message');
    message.textContent = text;
    message.hidden = !text;
  }

  function showConnection(live) {
    const c = byId('connection');
    c.textContent = live ? 'Live' : 'Reconnecting…';
    c.className = `connection ${live ? 'live' : 'lost'}`;
  }

  async function getJson(url) {
    const response = await fetch(url, { cache: 'no-store', credentials: 'same-origin' });
    // The session ended (the service was given a new token): the page shows the login form.
    if (response.status === 401) window.location.reload();
    if (!response.ok) throw new Error(`${url}: ${response.status}`);
    return response.json();
  }

  // The table's head, once: each title sorts by its column.
  function buildHead() {
    const row = document.querySelector('#fleet-table thead tr');
    for (const column of columns) {
      const th = element('th', column.title, 'sortable');
      th.dataset.key = column.key;
      th.addEventListener('click', () => {
        state.sortUp = state.sortKey === column.key ? !state.sortUp : true;
        state.sortKey = column.key;
        renderTable();
      });
      row.append(th);
    }
    row.append(element('th', 'Identify'));
  }

  function visibleControllers() {
    const column = columns.find((c) => c.key === state.sortKey) || columns[3];
    const order = column.order || column.text;
    const needle = state.filter.toLowerCase();
    const shown = state.controllers.filter((c) => !needle ||
      columns.some((col) => col.text(c).toLowerCase().includes(needle)));
    shown.sort((a, b) => {
      const x = order(a);
      const y = order(b);
      const compared = x < y ? -1 : x > y ? 1 : ipNumber(a.ip) - ipNumber(b.ip);
      return state.sortUp ? compared : -compared;
    });
    return shown;
  }

  function identifyButton(c) {
    const on = state.identifying.has(c.mac);
    const button = element('button', 'Identify', 'identify');
    button.type = 'button';
    button.dataset.mac = c.mac;
    button.setAttribute('aria-pressed', String(on));
    button.title = `${on ? 'Stop' : 'Start'} the identify flash of ${c.nickname || c.mac}`;
    button.disabled = missing(c);
    button.addEventListener('click', (event) => {
      event.stopPropagation();
      identify(c.mac, !on);
    });
    return button;
  }

  function rowFor(c) {
    const tr = element('tr');
    tr.dataset.mac = c.mac;
    tr.classList.toggle('missing', missing(c));
    tr.classList.toggle('selected', c.mac === state.selected);
    tr.setAttribute('aria-selected', String(c.mac === state.selected));
    for (const column of columns) {
      const td = element('td', column.text(c));
      td.dataset.key = column.key;
      if (column.wrap) td.classList.add('wrap');
      if (column.severity && !missing(c) && severityClass(c.worst)) {
        td.classList.add(severityClass(c.worst));
      }
      tr.append(td);
    }
    const identifyCell = element('td');
    identifyCell.append(identifyButton(c));
    tr.append(identifyCell);
    tr.addEventListener('click', () => select(c.mac));
    return tr;
  }

  function renderTable() {
    for (const th of document.querySelectorAll('#fleet-table th[data-key]')) {
      th.classList.toggle('sorted-up', th.dataset.key === state.sortKey && state.sortUp);
      th.classList.toggle('sorted-down', th.dataset.key === state.sortKey && !state.sortUp);
    }
    document.querySelector('#fleet-table tbody').replaceChildren(
      ...visibleControllers().map(rowFor));
    byId('fleet-empty').hidden = state.controllers.length > 0;
  }

  function renderSummary() {
    const all = state.controllers.length;
    const gone = state.controllers.filter(missing).length;
    const worried = state.controllers.filter((c) => !missing(c) && c.worst !== 'OK').length;
    const parts = [`${all} controller${all === 1 ? '' : 's'}`];
    if (gone) parts.push(`${gone} missing`);
    if (worried) parts.push(`${worried} with health findings`);
    parts.push(`polled every ${interval} s`);
    byId('summary').textContent = parts.join(' · ');
  }

  function renderDetails() {
    const c = state.controllers.find((x) => x.mac === state.selected);
    const details = byId('details');
    details.hidden = !c;
    if (!c) return;
    byId('details-title').textContent = c.nickname ? `${c.nickname} (${c.model})` : c.model;
    const fields = [
      ['Status', missing(c) ? 'Missing' : 'Found'],
      ['Model', c.model],
      ['Nickname', c.nickname || '(none)'],
      ['IP', c.ip],
      ['MAC', c.mac],
      ['Firmware', c.firmware],
      ['Temperature', c.temperature === null ? 'N/A' : `${c.temperature.toFixed(1)} °C`],
      ['Supply voltages', c.voltages.length
        ? c.voltages.map((v, i) => `bank ${i + 1}: ${v.toFixed(1)} V`).join(', ') : 'N/A'],
      ['Last seen', timeText(c.lastSeen)],
    ];
    const list = byId('details-fields');
    list.replaceChildren();
    for (const [name, value] of fields) list.append(element('dt', name), element('dd', value));
    const identifyRow = element('dd');
    identifyRow.append(identifyButton(c));
    list.append(element('dt', 'Identify'), identifyRow);
    const health = byId('details-health');
    health.replaceChildren(...(c.health.length ? c.health : ['OK']).map((text) =>
      element('li', text, severityClass(text.split(':')[0]) || undefined)));
  }

  function render() {
    renderTable();
    renderSummary();
    renderDetails();
  }

  function select(mac) {
    state.selected = state.selected === mac ? null : mac;
    render();
  }

  async function refreshControllers() {
    try {
      state.controllers = await getJson('/api/controllers');
      for (const mac of [...state.identifying]) {
        if (!state.controllers.some((c) => c.mac === mac && !missing(c))) {
          state.identifying.delete(mac);
        }
      }
      render();
    } catch (error) {
      showConnection(false);
    }
  }

  async function identify(mac, on) {
    showMessage('');
    try {
      const response = await fetch(`/api/controllers/${encodeURIComponent(mac)}/identify`, {
        method: 'POST',
        credentials: 'same-origin',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ on }),
      });
      const answer = await response.json().catch(() => ({}));
      if (!response.ok) {
        showMessage(`Identify ${on ? 'on' : 'off'} for ${mac}: ${answer.error || response.status}`);
        return;
      }
      if (on) state.identifying.add(mac); else state.identifying.delete(mac);
      render();
    } catch (error) {
      showMessage(`Identify for ${mac} did not reach the service.`);
    }
  }

  function controllerOf(event) {
    const who = event.mac || event.ip;
    return event.nickname ? `${event.nickname} (${who})` : who;
  }

  function addEvent(event) {
    if (event.sequence <= state.lastSequence) return;
    state.lastSequence = event.sequence;
    const tr = element('tr');
    tr.dataset.sequence = String(event.sequence);
    tr.append(element('td', timeText(event.time)), element('td', event.kind, `kind-${event.kind}`),
      element('td', controllerOf(event)), element('td', event.text, 'wrap'));
    const body = document.querySelector('#event-table tbody');
    body.prepend(tr);
    while (body.rows.length > keptEvents) body.lastElementChild.remove();
    byId('events-empty').hidden = true;
  }

  function refreshMap() {
    if (byId('map').open) byId('map-image').src = `/api/map.svg?at=${Date.now()}`;
  }

  function listen() {
    const stream = new EventSource(`/api/stream?since=${state.lastSequence}`);
    stream.addEventListener('open', () => showConnection(true));
    stream.addEventListener('error', () => showConnection(false));
    stream.addEventListener('message', (message) => addEvent(JSON.parse(message.data)));
    stream.addEventListener('polled', () => {
      showConnection(true);
      refreshControllers();
      refreshMap();
    });
    stream.addEventListener('forgotten', () => refreshControllers());
  }

  async function start() {
    buildHead();
    byId('filter').addEventListener('input', (event) => {
      state.filter = event.target.value;
      renderTable();
    });
    byId('details-close').addEventListener('click', () => select(state.selected));
    byId('map').addEventListener('toggle', refreshMap);
    try {
      for (const event of await getJson(`/api/events?since=0&limit=${keptEvents}`)) {
        addEvent(event);
      }
    } catch (error) {
      showConnection(false);
    }
    await refreshControllers();
    listen();
  }

  start();
})();
