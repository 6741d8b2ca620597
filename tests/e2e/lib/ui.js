// Using the page's controls by what a user sees: their visible text.
//
// The web view library Debian ships for GTK 4 is built without WebDriver's
// input simulation (element click, send keys and actions answer "unsupported
// operation"), so a click is the element's own click() and typing sets the
// field's value the way an input event from the keyboard would.
import webdriver from "selenium-webdriver";

import { serviceSeenBy } from "./harness.js";

const { By, until } = webdriver;

const literal = (text) => (text.includes("'") ? `concat('${text.split("'").join(`', "'", '`)}')` : `'${text}'`);

export function byText(text, tag = "*") {
  return By.xpath(`//${tag}[normalize-space()=${literal(text)}]`);
}

export async function findVisible(driver, locator, timeoutMs = 15000) {
  try {
    const element = await driver.wait(until.elementLocated(locator), timeoutMs, `no element ${locator}`);
    await driver.wait(until.elementIsVisible(element), timeoutMs, `element ${locator} not visible`);
    return element;
  } catch (error) {
    const service = serviceSeenBy(driver);
    throw new Error(`${error.message}; the window shows ${await whatTheWindowShows(driver)}${service ? `; ${service}` : ""}`);
  }
}

// For a failure message: the page's address, the start of its text and the
// service address it has stored (whether it holds a token, never the token),
// or why they could not be read.
export async function whatTheWindowShows(driver) {
  const read = async () => {
    const [text, server, token] = await driver.executeScript(
      `return [document.body?.innerText.slice(0, 300) ?? null, localStorage.getItem("quenro.server"), localStorage.getItem("quenro.token") !== null];`,
    );
    return `${await driver.getCurrentUrl()}: ${JSON.stringify(text)} (its stored service address ${JSON.stringify(server)}, ${token ? "a" : "no"} token)`;
  };
  let timer;
  const late = new Promise((resolve) => (timer = setTimeout(() => resolve("nothing the driver read within 10 s"), 10000)));
  return Promise.race([read().catch((error) => `nothing the driver could read (${error.message})`), late]).finally(() => clearTimeout(timer));
}

export async function clickButton(driver, text, timeoutMs = 15000) {
  const button = await findVisible(driver, byText(text, "button"), timeoutMs);
  await driver.wait(until.elementIsEnabled(button), timeoutMs, `button "${text}" stays disabled`);
  await driver.executeScript("arguments[0].click()", button);
}

// Replaces the text of the input inside the label with this text, then
// leaves the field.
export async function typeInto(driver, labelText, text, timeoutMs = 15000) {
  const label = await findVisible(driver, byText(labelText, "label"), timeoutMs);
  await driver.executeScript(
    `const input = arguments[0].querySelector("input");
     input.focus();
     Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, arguments[1]);
     input.dispatchEvent(new Event("input", { bubbles: true }));
     input.blur();`,
    label,
    text,
  );
}

export async function waitForText(driver, text, timeoutMs = 15000) {
  return findVisible(driver, byText(text), timeoutMs);
}
