// Runs glintra watch on the private network that netns-run made, and Debian's chromium to look
// at its page: nothing is downloaded, nothing leaves the test's namespaces.
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';

const need = (name) => {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set: run this under tests/e2e/netns-run`);
  return value;
};

// The controllers the simulator plays.
export function simulatedFleet() {
  return JSON.parse(readFileSync(need('GLINTRA_SIM_FLEET'), 'utf8')).controllers;
}

// The simulator's state of the controller at `ip`.
export function simulatorState(ip) {
  const state = JSON.parse(readFileSync(need('GLINTRA_SIM_STATE'), 'utf8'));
  return state.controllers.find((c) => c.ip === ip);
}

// From the next datagram on, the controllers at these addresses answer nothing.
export function switchOff(...ips) {
  writeFileSync(need('GLINTRA_SIM_OFF'), ips.map((ip) => `${ip}\n`).join(''));
}

// glintra watch on the namespace's loopback, polling the simulated fleet; resolves once the
// page answers with every controller of the fleet.
export async function startWatch({ every = 5, port = 8149 } = {}) {
  const stateDir = mkdtempSync(join(tmpdir(), 'glintra-watch-page-'));
  const args = ['watch', '--adapter', need('GLINTRA_CLIENT_ADDR'), '--every', String(every),
    '--listen', `127.0.0.1:${port}`, '--state-dir', stateDir];
  const child = spawn(need('GLINTRA_CLI_BIN'), args, { stdio: ['ignore', 'ignore', 'pipe'] });
  let log = '';
  child.stderr.on('data', (chunk) => { log += chunk; });
  const url = `http://127.0.0.1:${port}/`;
  const expected = simulatedFleet().length;
  for (let attempt = 0; ; attempt += 1) {
    if (child.exitCode !== null) throw new Error(`glintra watch ended:\n${log}`);
    try {
      const response = await fetch(`${url}api/controllers`);
      if (response.ok && (await response.json()).length === expected) break;
    } catch {
      // not listening yet
    }
    if (attempt > 300) throw new Error(`the page never listed the fleet:\n${log}`);
    await new Promise((resolve) => { setTimeout(resolve, 100); });
  }
  return {
    url,
    every,
    log: () => log,
    async stop() {
      child.kill('SIGTERM');
      await new Promise((resolve) => { if (child.exitCode !== null) resolve(); else child.on('exit', resolve); });
      rmSync(stateDir, { recursive: true, force: true });
    },
  };
}

// Chromium as the system has it. Run as root, it needs its sandbox switched off.
export function launchBrowser() {
  return chromium.launch({
    executablePath: process.env.GLINTRA_CHROMIUM || '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage'],
  });
}
