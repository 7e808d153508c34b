// The page again after a save. Now and then, on a loaded machine, Chromium
// reads the answer on the connection it kept from the save as not HTTP
// (net::ERR_INVALID_HTTP_RESPONSE); it does not retry that itself, so it
// is tried once more here, and said.
export const reload = async (page, url) => {
  try {
    return await page.goto(url);
  } catch (error) {
    if (!String(error).includes('ERR_INVALID_HTTP_RESPONSE'))
      throw error;
    console.log(`retried: ${String(error).split('\n')[0]}`);
    return await page.goto(url);
  }
};
