// The same rooms as stillframe-relay for the load runs, at their simplest: create, join, relay,
// player count, leave. node relay.js --port PORT [--address ADDR]
'use strict';
const { WebSocketServer } = require('ws');
const { encode, decode } = require('@msgpack/msgpack');

const arg = (name, fallback) => {
  const i = process.argv.indexOf(name);
  return i > 0 ? process.argv[i + 1] : fallback;
};
const ALPHABET = 'ABCDEFGHJKLMNPQRSTUVWXYZ';
const rooms = new Map();
let nextId = 2;
let clients = 0;

const send = (ws, method, args) => ws && ws.readyState === 1 && ws.send(encode([method, args]));
const newCode = () => {
  for (;;) {
    let code = '';
    for (let i = 0; i < 6; i++) code += ALPHABET[Math.floor(Math.random() * ALPHABET.length)];
    if (!rooms.has(code)) return code;
  }
};
const leave = (ws) => {
  const room = ws.room && rooms.get(ws.room);
  ws.room = null;
  if (!room) return;
  if (room.host === ws) {
    rooms.delete(room.code);
    if (room.guest) { room.guest.room = null; send(room.guest, 'receive_opponent_left', [ws.name, 'left']); }
  } else if (room.guest === ws) {
    room.guest = null;
    send(room.host, 'receive_opponent_left', [ws.name, 'left']);
  }
};

const server = new WebSocketServer({
  host: arg('--address', '0.0.0.0'), port: Number(arg('--port', 52451)), maxPayload: 1 << 20,
  handleProtocols: (protocols) => (protocols.has('binary') ? 'binary' : false),
});
server.on('connection', (ws) => {
  ws.id = nextId++;
  clients++;
  ws.on('message', (data) => {
    let call;
    try { call = decode(data); } catch { return send(ws, 'server_error', ['Bad message.']); }
    if (!Array.isArray(call) || call.length !== 2 || !Array.isArray(call[1])) return send(ws, 'server_error', ['Bad message.']);
    const [method, args] = call;
    const room = ws.room && rooms.get(ws.room);
    if (method === 'create_match' && !room) {
      const code = newCode();
      rooms.set(code, { code, host: ws, guest: null });
      ws.room = code; ws.name = String(args[0]);
      send(ws, 'your_relay_id', [ws.id]);
      send(ws, 'receive_match_id', [code]);
    } else if (method === 'player_join_game' && !room) {
      const target = rooms.get(String(args[1]).toUpperCase());
      if (!target || target.guest) return send(ws, 'room_join_deny', ['Room not found.']);
      target.guest = ws; ws.room = target.code; ws.name = String(args[0]);
      send(ws, 'your_relay_id', [ws.id]);
      send(ws, 'room_join_confirm', []);
      send(ws, 'receive_room_chat_history', [[]]);
      send(target.host, 'player_connected_relay', [ws.id]);
      send(ws, 'player_connected_relay', [target.host.id]);
    } else if (method === 'relay' && room) {
      const other = room.host === ws ? room.guest : room.host;
      const spread = args[1] == null ? [] : Array.isArray(args[1]) ? args[1] : [args[1]];
      send(other, String(args[0]), spread);
    } else if (method === 'fetch_player_count') {
      send(ws, 'receive_player_count', [clients]);
    } else if (method === 'leave_match') {
      leave(ws);
    }
  });
  ws.on('close', () => { clients--; leave(ws); });
});
server.on('listening', () => console.log(`listening on port ${server.address().port}`));
process.on('SIGTERM', () => process.exit(0));
